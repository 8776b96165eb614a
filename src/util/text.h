#pragma once

#include <string>
#include <string_view>

namespace verstamp {

// Version and header text: UTF-16 code units on every platform, so that the
// generated headers are the same bytes wherever the tool runs.
using Text = std::u16string;
using TextView = std::u16string_view;

// Header text converted to a narrow code page.
using NarrowText = std::string;

Text TextFromAscii(std::string_view ascii);

// The text as UTF-16 little-endian bytes, without a byte-order mark.
std::string Utf16LeBytes(TextView text);

// Each byte as a three-digit octal escape ("\227\134"), which a C or C++
// string literal reads as that byte whatever character set the compiler
// takes the source file to be in; three digits, so that a digit after it
// never joins it.
std::string OctalEscapes(std::string_view bytes);

// Replaces every non-overlapping occurrence of `from`, scanning from the left.
template <typename Char>
void ReplaceAll(std::basic_string<Char>& text, std::basic_string_view<Char> from,
                std::basic_string_view<Char> to) {
  if (from.empty()) return;
  std::basic_string<Char> result;
  result.reserve(text.size());
  std::size_t start = 0;
  for (std::size_t hit = text.find(from); hit != std::basic_string<Char>::npos;
       hit = text.find(from, start)) {
    result.append(text, start, hit - start);
    result.append(to);
    start = hit + from.size();
  }
  result.append(text, start);
  text = std::move(result);
}

}  // namespace verstamp
