#include "templates/template_fill.h"

#include <algorithm>
#include <iterator>

#include "header/header_text.h"
#include "header/utc_clock.h"
#include "templates/literal_escapes.h"

namespace verstamp {
namespace {

bool IsNameUnit(char16_t unit) {
  return (unit >= u'A' && unit <= u'Z') || (unit >= u'0' && unit <= u'9') || unit == u'_';
}

// The length of the name of an @NAME@ that begins at `at`; 0 when none does.
std::size_t NameLengthAt(TextView text, std::size_t at) {
  if (text[at] != u'@') return 0;
  std::size_t end = at + 1;
  while (end < text.size() && IsNameUnit(text[end])) ++end;
  if (end == at + 1 || end == text.size() || text[end] != u'@') return 0;
  return end - at - 1;
}

std::string AsciiName(TextView name) { return std::string(name.begin(), name.end()); }

Text Decimal(std::uint64_t value) { return TextFromAscii(std::to_string(value)); }

Text Flag(bool value) { return value ? Text(u"1") : Text(u"0"); }

// The escaped forms of a text value: the suffix of the name and the escape.
struct EscapedForm {
  std::string_view suffix;
  Text (*escape)(TextView);
};
constexpr EscapedForm kEscapedForms[] = {
    {"_C", EscapeForCLiteral},
    {"_RC", EscapeForResourceLiteral},
    {"_JSON", EscapeForJsonString},
};

// The value of a text and its escaped forms.
void AddText(std::vector<TemplateValue>& values, std::string_view name, TextView value,
             const std::optional<GitQueryFailure>& no_value = std::nullopt) {
  values.push_back(TemplateValue{std::string(name), Text(value), std::nullopt, no_value});
  for (const EscapedForm& form : kEscapedForms) {
    values.push_back(TemplateValue{std::string(name) + std::string(form.suffix), form.escape(value),
                                   std::nullopt, no_value});
  }
}

void AddNumber(std::vector<TemplateValue>& values, std::string_view name, TextView value,
               const std::optional<GitQueryFailure>& no_value = std::nullopt) {
  values.push_back(TemplateValue{std::string(name), Text(value), std::nullopt, no_value});
}

template <typename Value>
std::optional<GitQueryFailure> FailureOf(const BasicResult<Value, GitQueryFailure>& fact) {
  if (fact) return std::nullopt;
  return fact.error();
}

// A filled template's bytes, appended piece by piece up to a limit.
class BoundedBytes {
 public:
  BoundedBytes(TemplateEncoding encoding, std::size_t limit) : encoding_(encoding), limit_(limit) {}

  // False, and nothing appended, when the bytes would pass the limit.
  bool AppendBytes(std::string_view bytes) {
    if (bytes_.size() + bytes.size() > limit_) return false;
    bytes_.append(bytes);
    return true;
  }
  bool AppendText(TextView text) {
    // Each unit is at least one byte in either encoding: a run longer than
    // the room left need not be encoded to be refused.
    if (bytes_.size() + text.size() > limit_) return false;
    return AppendBytes(EncodeTemplateText(encoding_, text));
  }
  std::string Take() && { return std::move(bytes_); }

 private:
  TemplateEncoding encoding_;
  std::size_t limit_;
  std::string bytes_;
};

void AddField(std::vector<TemplateValue>& values, std::string_view name, const FieldNumber& field) {
  values.push_back(TemplateValue{std::string(name), Decimal(field.written), field, std::nullopt});
}

}  // namespace

std::vector<TemplateValue> TemplateValues(const TemplateFacts& facts) {
  const HeaderValues& header = facts.header;
  std::vector<TemplateValue> values;
  AddText(values, "VER_STR", header.ver_str);
  AddText(values, "VER_STR_LONG", header.ver_str_long);
  AddNumber(values, "VER_INT", header.ver_int);
  AddText(values, "BUILD_DATEX", header.build_datex);
  AddText(values, "BUILD_DATE", header.build_date);
  AddNumber(values, "BUILD_TIME_T", header.build_time_t);
  AddNumber(values, "BUILD_YEAR", header.build_year);
  AddNumber(values, "BUILD_SHORT_YEAR", header.build_short_year);
  AddNumber(values, "BUILD_MONTH", header.build_month);
  AddNumber(values, "VER_SHORT_INT", header.ver_short_int);

  AddText(values, "VER_TAG", facts.tag);
  const TagNumbers numbers = TagNumbersOf(facts.tag);
  AddField(values, "VER_MAJOR", numbers.major);
  AddField(values, "VER_MINOR", numbers.minor);
  AddField(values, "VER_PATCH", numbers.patch);
  AddField(values, "VER_COMMITS", CommitsField(facts.commits_since_tag));

  AddText(values, "COMMIT", facts.commit ? TextView(*facts.commit) : TextView(),
          FailureOf(facts.commit));
  AddText(values, "COMMIT_SHORT", facts.commit_short);
  const std::optional<std::int64_t> commit_time =
      facts.commit_time ? *facts.commit_time : std::nullopt;
  const std::optional<GitQueryFailure> no_commit_time = FailureOf(facts.commit_time);
  AddNumber(values, "COMMIT_TIME_T",
            commit_time ? TextFromAscii(std::to_string(*commit_time)) : Text(u"0"), no_commit_time);
  AddText(values, "COMMIT_DATE", commit_time ? DateText(UtcClockReading(*commit_time)) : Text(),
          no_commit_time);
  AddNumber(values, "TAGGED", Flag(facts.tagged));
  AddNumber(values, "DIRTY", Flag(facts.dirty));
  return values;
}

bool UsesValueOf(const std::vector<std::string>& names, std::string_view value_name) {
  return std::any_of(names.begin(), names.end(), [&](std::string_view name) {
    if (name.substr(0, value_name.size()) != value_name) return false;
    const std::string_view suffix = name.substr(value_name.size());
    return suffix.empty() ||
           std::any_of(std::begin(kEscapedForms), std::end(kEscapedForms),
                       [&](const EscapedForm& form) { return form.suffix == suffix; });
  });
}

std::vector<std::string> NamesUsed(TextView text) {
  std::vector<std::string> names;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const std::size_t length = NameLengthAt(text, at);
    if (length == 0) continue;
    std::string name = AsciiName(text.substr(at + 1, length));
    if (std::find(names.begin(), names.end(), name) == names.end())
      names.push_back(std::move(name));
    at += length + 1;
  }
  return names;
}

BasicResult<FilledTemplate, TemplateError> FillTemplate(const DecodedTemplate& decoded,
                                                        const std::vector<TemplateValue>& values,
                                                        std::size_t byte_limit) {
  const TextView text = decoded.text;
  const TemplateError too_large{TemplateError::Kind::kTooLarge, 0, {}, {}, byte_limit};
  BoundedBytes bytes(decoded.encoding, byte_limit);
  if (!bytes.AppendBytes(ByteOrderMark(decoded.encoding))) return too_large;
  FilledTemplate result;
  std::size_t line = 1;
  std::size_t run_start = 0;  // of the text since the last name
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char16_t unit = text[at];
    if (unit == u'\n' || (unit == u'\r' && (at + 1 == text.size() || text[at + 1] != u'\n'))) {
      ++line;
    }
    const std::size_t length = NameLengthAt(text, at);
    if (length == 0) continue;
    if (!bytes.AppendText(text.substr(run_start, at - run_start))) return too_large;
    std::string name = AsciiName(text.substr(at + 1, length));
    const auto value = std::find_if(values.begin(), values.end(),
                                    [&](const TemplateValue& known) { return known.name == name; });
    if (value == values.end()) {
      return TemplateError{TemplateError::Kind::kUnknownName, line, std::move(name)};
    }
    if (value->no_value) {
      return TemplateError{TemplateError::Kind::kNoValue, line, std::move(name), *value->no_value};
    }
    if (!bytes.AppendText(value->value)) return too_large;
    if (value->field && value->field->clamped()) {
      std::string warning = ClampWarning(name, *value->field);
      std::vector<std::string>& warnings = result.warnings;
      if (std::find(warnings.begin(), warnings.end(), warning) == warnings.end()) {
        warnings.push_back(std::move(warning));
      }
    }
    at += length + 1;
    run_start = at + 1;
  }
  if (!bytes.AppendText(text.substr(run_start))) return too_large;
  result.bytes = std::move(bytes).Take();
  return result;
}

}  // namespace verstamp
