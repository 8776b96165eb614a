#include "templates/template_facts.h"

#include <limits>

namespace verstamp {
namespace {

bool IsDecimalDigit(char16_t unit) { return unit >= u'0' && unit <= u'9'; }

bool IsHexDigit(char16_t unit) {
  return IsDecimalDigit(unit) || (unit >= u'a' && unit <= u'f') || (unit >= u'A' && unit <= u'F');
}

bool AllOf(TextView text, bool (*test)(char16_t)) {
  for (const char16_t unit : text) {
    if (!test(unit)) return false;
  }
  return true;
}

std::uint64_t SaturatingDecimal(TextView digits) {
  constexpr std::uint64_t kMost = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t value = 0;
  for (const char16_t digit : digits) {
    const std::uint64_t next = static_cast<std::uint64_t>(digit - u'0');
    if (value > (kMost - next) / 10) return kMost;
    value = value * 10 + next;
  }
  return value;
}

}  // namespace

DescribeParts SplitDescribe(TextView describe) {
  constexpr TextView kDirty = u"-dirty";
  TextView rest = describe;
  if (rest.size() > kDirty.size() && rest.ends_with(kDirty)) {
    rest.remove_suffix(kDirty.size());
  }
  DescribeParts parts;
  parts.commit_short = Text(rest);
  // The count and the hash are the last two parts, so that a tag may hold
  // "-" and "-g" of its own.
  const std::size_t hash_mark = rest.rfind(u"-g");
  if (hash_mark == TextView::npos) return parts;
  const TextView hash = rest.substr(hash_mark + 2);
  const std::size_t count_mark = rest.rfind(u'-', hash_mark == 0 ? 0 : hash_mark - 1);
  if (hash.empty() || !AllOf(hash, IsHexDigit) || count_mark == TextView::npos || count_mark == 0) {
    return parts;
  }
  const TextView count = rest.substr(count_mark + 1, hash_mark - count_mark - 1);
  if (count.empty() || !AllOf(count, IsDecimalDigit)) return parts;
  parts.tagged = true;
  parts.tag = Text(rest.substr(0, count_mark));
  parts.commits_since_tag = SaturatingDecimal(count);
  parts.commit_short = Text(hash);
  return parts;
}

FieldNumber FieldNumberFromDigits(std::string_view digits) {
  const std::size_t first = digits.find_first_not_of('0');
  FieldNumber number;
  if (first == std::string_view::npos) return number;
  number.given = std::string(digits.substr(first));
  const std::string limit = std::to_string(kFieldNumberLimit);
  const bool above = number.given.size() > limit.size() ||
                     (number.given.size() == limit.size() && number.given > limit);
  number.written = above ? kFieldNumberLimit : static_cast<std::uint16_t>(std::stoul(number.given));
  return number;
}

TagNumbers TagNumbersOf(TextView tag) {
  FieldNumber runs[3];
  std::size_t found = 0;
  std::size_t at = 0;
  while (found < 3 && at < tag.size()) {
    if (!IsDecimalDigit(tag[at])) {
      ++at;
      continue;
    }
    std::string digits;
    for (; at < tag.size() && IsDecimalDigit(tag[at]); ++at) {
      digits.push_back(static_cast<char>(tag[at]));
    }
    runs[found++] = FieldNumberFromDigits(digits);
  }
  return TagNumbers{runs[0], runs[1], runs[2]};
}

FieldNumber CommitsField(std::uint64_t commits_since_tag) {
  return FieldNumberFromDigits(std::to_string(commits_since_tag));
}

std::string ClampWarning(std::string_view name, const FieldNumber& number) {
  std::string warning(name);
  warning += " is ";
  warning += number.given;
  warning += ", above 65535; 65535 written";
  return warning;
}

}  // namespace verstamp
