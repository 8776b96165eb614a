#include "templates/template_error.h"

namespace verstamp {
namespace {

std::string QueryFailureText(const GitQueryFailure& failure) {
  switch (failure.kind) {
    case GitQueryFailure::Kind::kNotStarted:
      return failure.command + " could not be started";
    case GitQueryFailure::Kind::kTimedOut:
      return failure.command + " did not finish within " +
             std::to_string(failure.time_limit_seconds) + " s";
    case GitQueryFailure::Kind::kFailed:
      return failure.command + " failed";
    case GitQueryFailure::Kind::kUnreadable:
      break;
  }
  return failure.command + " printed no answer that can be read";
}

// "4 MiB", or the bytes where the limit is no whole number of MiB.
std::string SizeText(std::size_t bytes) {
  constexpr std::size_t kMebibyte = std::size_t{1} << 20;
  if (bytes >= kMebibyte && bytes % kMebibyte == 0) {
    return std::to_string(bytes / kMebibyte) + " MiB";
  }
  return std::to_string(bytes) + " bytes";
}

}  // namespace

std::string TemplateErrorText(const TemplateError& error) {
  const std::string where = "line " + std::to_string(error.line) + ": ";
  switch (error.kind) {
    case TemplateError::Kind::kNotUtf8:
      return "not UTF-8 or UTF-16LE with a byte-order mark";
    case TemplateError::Kind::kOddUtf16Length:
      return "UTF-16LE with an odd number of bytes";
    case TemplateError::Kind::kNoValue:
      return where + "no value for @" + error.name + "@: " + QueryFailureText(error.query);
    case TemplateError::Kind::kTooLarge:
      return "the file it makes would be larger than " + SizeText(error.byte_limit);
    case TemplateError::Kind::kUnknownName:
      break;
  }
  return where + "unknown name @" + error.name + "@";
}

}  // namespace verstamp
