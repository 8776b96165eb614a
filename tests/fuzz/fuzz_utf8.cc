// UTF-8 both ways: the input as bytes to decode, and as UTF-16LE units to
// encode.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_input.h"
#include "fuzz/property.h"
#include "fuzz/utf16_form.h"
#include "util/utf8.h"

namespace verstamp::fuzz {
namespace {

// The well-formed byte sequences of the Unicode standard (its table of them,
// row by row): the range of the first byte, the range of the second, and the
// length; every later byte is 80..BF.
struct SequenceForm {
  unsigned char first_low, first_high, second_low, second_high;
  std::size_t length;
};

constexpr std::array<SequenceForm, 8> kSequenceForms = {{
    {0xC2, 0xDF, 0x80, 0xBF, 2},
    {0xE0, 0xE0, 0xA0, 0xBF, 3},
    {0xE1, 0xEC, 0x80, 0xBF, 3},
    {0xED, 0xED, 0x80, 0x9F, 3},
    {0xEE, 0xEF, 0x80, 0xBF, 3},
    {0xF0, 0xF0, 0x90, 0xBF, 4},
    {0xF1, 0xF3, 0x80, 0xBF, 4},
    {0xF4, 0xF4, 0x80, 0x8F, 4},
}};

struct Decoded {
  Text text;
  bool well_formed = true;
};

void AppendCodePoint(Text& text, char32_t code_point) {
  if (code_point >= 0x10000) {
    text.push_back(static_cast<char16_t>(0xD7C0 + (code_point >> 10)));
    text.push_back(static_cast<char16_t>(0xDC00 | (code_point & 0x3FF)));
  } else {
    text.push_back(static_cast<char16_t>(code_point));
  }
}

// Decoding by the standard's definition: a maximal prefix of a well-formed
// sequence that is not complete is one U+FFFD, and so is a byte that begins
// none.
Decoded ReferenceDecode(std::string_view bytes) {
  Decoded decoded;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const auto first = static_cast<unsigned char>(bytes[at]);
    if (first < 0x80) {
      decoded.text.push_back(first);
      ++at;
      continue;
    }
    const SequenceForm* form = nullptr;
    for (const SequenceForm& candidate : kSequenceForms) {
      if (first >= candidate.first_low && first <= candidate.first_high) form = &candidate;
    }
    std::size_t matched = form == nullptr ? 0 : 1;
    while (form != nullptr && matched < form->length && at + matched < bytes.size()) {
      const auto next = static_cast<unsigned char>(bytes[at + matched]);
      const bool fits = matched == 1 ? next >= form->second_low && next <= form->second_high
                                     : next >= 0x80 && next <= 0xBF;
      if (!fits) break;
      ++matched;
    }
    if (form != nullptr && matched == form->length) {
      // The lead byte keeps 7 - length bits, each later one 6.
      char32_t code_point = first & (0x7F >> form->length);
      for (std::size_t i = 1; i < matched; ++i) {
        code_point = code_point * 64 + (static_cast<unsigned char>(bytes[at + i]) & 0x3F);
      }
      AppendCodePoint(decoded.text, code_point);
    } else {
      decoded.text.push_back(0xFFFD);
      decoded.well_formed = false;
    }
    at += matched == 0 ? 1 : matched;
  }
  return decoded;
}

void CheckDecoding(std::string_view bytes) {
  const Text text = DecodeUtf8(bytes);
  const Decoded expected = ReferenceDecode(bytes);
  RequireEqual(text, expected.text, "each ill-formed part becomes one U+FFFD, the rest decodes");
  Require(IsWellFormedUtf16(text), "decoding gives well-formed UTF-16");
  if (expected.well_formed) {
    RequireEqual(EncodeUtf8(text), bytes, "valid UTF-8 decodes and encodes to the same bytes");
  }
  // A byte below 80 never continues a sequence: what stands before it
  // decodes on its own.
  std::size_t ascii = 1;
  while (ascii < bytes.size() && static_cast<unsigned char>(bytes[ascii]) >= 0x80) ++ascii;
  if (ascii < bytes.size()) {
    RequireEqual(text, DecodeUtf8(bytes.substr(0, ascii)) + DecodeUtf8(bytes.substr(ascii)),
                 "decoding splits at an ASCII byte");
  }
}

void CheckEncoding(TextView text) {
  const std::string bytes = EncodeUtf8(text);
  Require(ReferenceDecode(bytes).well_formed, "encoding gives valid UTF-8");
  const Text decoded = DecodeUtf8(bytes);
  RequireEqual(decoded, WithLoneSurrogatesReplaced(text),
               "encoded text decodes back, lone surrogates as U+FFFD");
  if (IsWellFormedUtf16(text)) {
    RequireEqual(decoded, text, "well-formed text decodes back to itself");
  }
}

}  // namespace
}  // namespace verstamp::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = verstamp::fuzz::InputBytes(data, size);
  verstamp::fuzz::CheckDecoding(bytes);
  verstamp::fuzz::CheckEncoding(verstamp::fuzz::Utf16LeUnits(bytes));
  return 0;
}
