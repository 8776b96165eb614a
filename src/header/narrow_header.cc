#include "header/narrow_header.h"

#include "platform/code_page.h"

namespace verstamp {
namespace {

constexpr TextView kDefine = u"#define ";
constexpr TextView kWrapperOpen = u"_T(";
constexpr TextView kWrapperClose = u")";

// "#define NAME VALUE" as "#define mb_NAME VALUE", VALUE without _T( ).
Text NarrowLine(TextView line) {
  if (!line.starts_with(kDefine)) return Text(line);
  const TextView definition = line.substr(kDefine.size());
  const std::size_t blank = definition.find(u' ');
  Text narrow = Text(kDefine) + u"mb_";
  if (blank == TextView::npos) return narrow.append(definition);
  TextView value = definition.substr(blank + 1);
  if (value.starts_with(kWrapperOpen) && value.ends_with(kWrapperClose)) {
    value = value.substr(kWrapperOpen.size(),
                         value.size() - kWrapperOpen.size() - kWrapperClose.size());
  }
  return narrow.append(definition.substr(0, blank + 1)).append(value);
}

}  // namespace

Text NarrowHeaderLines(TextView header) {
  Text narrow;
  narrow.reserve(header.size() + 32);
  while (!header.empty()) {
    const std::size_t end = header.find(u"\r\n");
    const std::size_t line_length = end == TextView::npos ? header.size() : end;
    narrow += NarrowLine(header.substr(0, line_length));
    const std::size_t taken = end == TextView::npos ? header.size() : end + 2;
    narrow += header.substr(line_length, taken - line_length);
    header.remove_prefix(taken);
  }
  return narrow;
}

NarrowText ToNarrowHeader(TextView header) {
  return ToHeaderCodePage(NarrowHeaderLines(header), "\\?");
}

}  // namespace verstamp
