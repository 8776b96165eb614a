#include "stamp/console_line.h"

#include <string_view>

#include "platform/console.h"

namespace verstamp {
namespace {

void AppendHeaderMessage(NativeString& line, HeaderOutcome outcome, std::string_view file_name) {
  switch (outcome) {
    case HeaderOutcome::kWritten:
      return;
    case HeaderOutcome::kNotCreated:
      AppendAscii(line, "create ");
      break;
    case HeaderOutcome::kNotWritten:
      AppendAscii(line, "write ");
      break;
    case HeaderOutcome::kForeign:
      AppendAscii(line, "foreign ");
      break;
  }
  AppendAscii(line, file_name);
  AppendAscii(line, " ERROR");
}

}  // namespace

bool CarriesError(const RepositoryOutcome& outcome) {
  if (outcome.answer.runs_not_started > 0 || outcome.answer.version.empty()) return true;
  if (outcome.hidden == HideOutcome::kNotListed) return true;
  return outcome.headers && (outcome.headers->version_h != HeaderOutcome::kWritten ||
                             outcome.headers->version_mb_h != HeaderOutcome::kWritten);
}

NativeString ConsoleLine(const RepositoryOutcome& outcome) {
  NativeString line;
  for (int run = 0; run < outcome.answer.runs_not_started; ++run) AppendAscii(line, "git_ERROR");
  if (outcome.answer.version.empty()) {
    AppendAscii(line, "git ERROR");
  } else {
    line += ConsoleTextOf(outcome.answer.version);
  }
  if (outcome.headers) {
    AppendHeaderMessage(line, outcome.headers->version_h, "version.h");
    AppendHeaderMessage(line, outcome.headers->version_mb_h, "version_mb.h");
  }
  if (outcome.hidden == HideOutcome::kNotListed) AppendAscii(line, "exclude ERROR");
  line.push_back('\t');
  line.append(outcome.path);
  AppendAscii(line, "\r\n");
  return line;
}

}  // namespace verstamp
