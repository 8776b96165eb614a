#pragma once

#include <cstddef>
#include <string>

#include "git/git_query_failure.h"

namespace verstamp {

// Why a template gave no file.
struct TemplateError {
  enum class Kind {
    kNotUtf8,         // neither well-formed UTF-8 nor UTF-16LE with a byte-order mark
    kOddUtf16Length,  // a UTF-16LE byte-order mark, and an odd number of bytes
    kUnknownName,     // an @NAME@ that no value has
    kNoValue,         // an @NAME@ whose value git was asked for and did not give
    kTooLarge,        // the file it makes would be larger than the limit
  };
  Kind kind = Kind::kNotUtf8;
  // For kUnknownName and kNoValue: where the name stands (1-based; a line
  // ends at LF, at CR LF or at a CR alone) and the name between the two "@".
  std::size_t line = 0;
  std::string name;
  // For kNoValue: the query that gave no answer.
  GitQueryFailure query{};
  // For kTooLarge: the most a file made from a template may hold, in bytes.
  std::size_t byte_limit = 0;

  friend bool operator==(const TemplateError&, const TemplateError&) = default;
};

// What standard error says of it, after "verstamp: PATH: ": "line 3:
// unknown name @VER_FOO@", "not UTF-8 or UTF-16LE with a byte-order mark",
// "UTF-16LE with an odd number of bytes", "line 2: no value for @COMMIT@:
// git rev-parse HEAD failed", "the file it makes would be larger than 4 MiB".
std::string TemplateErrorText(const TemplateError& error);

}  // namespace verstamp
