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
    case TemplateError::Kind::kUnknownName:
      break;
  }
  return where + "unknown name @" + error.name + "@";
}

}  // namespace verstamp
