#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "git/git_query_failure.h"
#include "header/header_text.h"
#include "util/result.h"
#include "util/text.h"

namespace verstamp {

// What a template is filled from, all of it gathered before the template is
// read: the values are plain text, never yet escaped.
struct TemplateFacts {
  // The ten header values; ver_str_long is the describe text.
  HeaderValues header;
  // The tag part of the describe text; empty when untagged.
  Text tag;
  std::uint64_t commits_since_tag = 0;
  // HEAD's full hash (empty where there is no commit: --fallback), or why
  // git gave none when it was asked; and the hash as git abbreviated it.
  BasicResult<Text, GitQueryFailure> commit;
  Text commit_short;
  // HEAD's committer time, in seconds since 1970 (UTC); nothing where there
  // is no commit; or why git gave none when it was asked.
  BasicResult<std::optional<std::int64_t>, GitQueryFailure> commit_time;
  bool tagged = false;
  bool dirty = false;
};

// The parts of a describe text in its long form, TAG-N-gHASH, with
// "-dirty" after it when the tree was modified. A text not in that form
// (the abbreviated hash that stands in for an untagged repository) is
// untagged: no tag, no commits, the text itself is the hash.
struct DescribeParts {
  bool tagged = false;
  Text tag;
  std::uint64_t commits_since_tag = 0;  // held at the largest value when larger
  Text commit_short;

  friend bool operator==(const DescribeParts&, const DescribeParts&) = default;
};
DescribeParts SplitDescribe(TextView describe);

// A number for a 16-bit field of a resource's version (VER_MAJOR, ...): the
// value written, and the number as decimal digits without leading zeros,
// to say what was cut when it is above 65535.
struct FieldNumber {
  std::uint16_t written = 0;
  std::string given = "0";

  bool clamped() const { return given != std::to_string(written); }
  friend bool operator==(const FieldNumber&, const FieldNumber&) = default;
};
inline constexpr std::uint16_t kFieldNumberLimit = 65535;

// The decimal digits held at kFieldNumberLimit.
FieldNumber FieldNumberFromDigits(std::string_view digits);

// VER_MAJOR, VER_MINOR and VER_PATCH: the first, second and third runs of
// decimal digits in the tag, 0 where there is none.
struct TagNumbers {
  FieldNumber major;
  FieldNumber minor;
  FieldNumber patch;
};
TagNumbers TagNumbersOf(TextView tag);

// VER_COMMITS.
FieldNumber CommitsField(std::uint64_t commits_since_tag);

// What standard error says of a field held at the limit, after
// "verstamp: PATH: ": "VER_MAJOR is 70000, above 65535; 65535 written".
std::string ClampWarning(std::string_view name, const FieldNumber& number);

}  // namespace verstamp
