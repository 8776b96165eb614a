#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "git/git_query_failure.h"
#include "templates/template_encoding.h"
#include "templates/template_error.h"
#include "templates/template_facts.h"
#include "util/result.h"
#include "util/text.h"

namespace verstamp {

// One name a template may use between two "@", and what it stands for.
struct TemplateValue {
  std::string name;
  Text value;
  // For the 16-bit fields (VER_MAJOR, VER_MINOR, VER_PATCH, VER_COMMITS):
  // the number, which says whether it was held at the limit.
  std::optional<FieldNumber> field;
  // For a value git was asked for and did not give: why. A template that
  // uses it is not written.
  std::optional<GitQueryFailure> no_value;
};

// The most a file made from a template may hold, in bytes: four times the
// largest template read, so that any template can be filled with values
// of ordinary lengths, while one that repeats a long value many times
// cannot fill memory or the disk.
inline constexpr std::size_t kFilledTemplateByteLimit = std::size_t{4} << 20;

// Every name and its value, from the facts:
// - the ten header values by their header names in upper case;
// - VER_TAG, VER_MAJOR, VER_MINOR, VER_PATCH, VER_COMMITS, COMMIT,
//   COMMIT_SHORT, COMMIT_TIME_T (0 where there is no commit), COMMIT_DATE
//   (YYYY-MM-DD in UTC; empty where there is no commit), TAGGED and DIRTY
//   (1 or 0); COMMIT and the commit time's names have no value (no_value)
//   when git was asked for them and gave none;
// - for each text value (VER_STR, VER_STR_LONG, BUILD_DATEX, BUILD_DATE,
//   VER_TAG, COMMIT, COMMIT_SHORT, COMMIT_DATE) also NAME_C, escaped for a
//   C or C++ string literal, NAME_RC, escaped for a resource script's, and
//   NAME_JSON, escaped for a JSON string.
std::vector<TemplateValue> TemplateValues(const TemplateFacts& facts);

// Whether `names` (from NamesUsed) hold the value `value_name` in any of its
// forms: COMMIT is used by @COMMIT@ and @COMMIT_JSON@, not by
// @COMMIT_SHORT@.
bool UsesValueOf(const std::vector<std::string>& names, std::string_view value_name);

// The names a template's text uses, each once, in the order they first
// appear: what the facts must hold before it is filled. A template that
// uses none of COMMIT, COMMIT_TIME_T and COMMIT_DATE needs no git beyond
// describe.
std::vector<std::string> NamesUsed(TextView text);

// A filled template: the file's bytes, in the template's encoding, and one
// warning (ClampWarning) for each field held at its limit that it wrote.
struct FilledTemplate {
  std::string bytes;
  std::vector<std::string> warnings;
};

// Replaces each @NAME@ (NAME: capital letters, digits and "_") by its
// value; any other "@" stays as it is. The first error met, in the order of
// the text, means the file must not be written: a name no value has
// (kUnknownName), one whose value git did not give (kNoValue), or a file
// that would hold more than `byte_limit` bytes (kTooLarge), found before
// more than that is held in memory.
BasicResult<FilledTemplate, TemplateError> FillTemplate(
    const DecodedTemplate& decoded, const std::vector<TemplateValue>& values,
    std::size_t byte_limit = kFilledTemplateByteLimit);

}  // namespace verstamp
