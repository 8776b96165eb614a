#include "fuzz/property.h"

#include <cstdio>
#include <cstdlib>
#include <type_traits>

namespace verstamp::fuzz {
namespace {

constexpr std::size_t kShownUnitLimit = 200;

[[noreturn]] void Fail(std::string_view property, std::string_view detail) {
  std::fprintf(stderr, "property failed: %.*s\n%.*s", static_cast<int>(property.size()),
               property.data(), static_cast<int>(detail.size()), detail.data());
  std::abort();
}

template <typename Unit>
std::string ShownUnits(std::basic_string_view<Unit> units, const char* escape_format) {
  std::string shown = "\"";
  for (std::size_t i = 0; i < units.size() && i < kShownUnitLimit; ++i) {
    const auto unit = static_cast<unsigned>(static_cast<std::make_unsigned_t<Unit>>(units[i]));
    if (unit >= 0x20 && unit < 0x7F && unit != '\\' && unit != '"') {
      shown.push_back(static_cast<char>(unit));
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, escape_format, unit);
      shown += escaped;
    }
  }
  shown += units.size() > kShownUnitLimit ? "\"... (" + std::to_string(units.size()) + " units)"
                                          : std::string("\"");
  return shown;
}

template <typename View>
void RequireEqualViews(View actual, View expected, std::string_view property) {
  if (actual == expected) return;
  Fail(property, "  actual:   " + Shown(actual) + "\n  expected: " + Shown(expected) + "\n");
}

}  // namespace

void Require(bool holds, std::string_view property) {
  if (!holds) Fail(property, "");
}

void RequireEqual(TextView actual, TextView expected, std::string_view property) {
  RequireEqualViews(actual, expected, property);
}

void RequireEqual(std::string_view actual, std::string_view expected, std::string_view property) {
  RequireEqualViews(actual, expected, property);
}

std::string Shown(std::string_view bytes) { return ShownUnits(bytes, "\\x%02x"); }

std::string Shown(TextView text) { return ShownUnits(text, "\\u%04x"); }

}  // namespace verstamp::fuzz
