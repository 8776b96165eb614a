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

void AppendTemplateMessage(NativeString& line, const TemplateOutcome& outcome) {
  switch (outcome.kind) {
    case TemplateOutcome::Kind::kWritten:
      return;
    case TemplateOutcome::Kind::kTemplateError:
      AppendAscii(line, "template ");
      break;
    case TemplateOutcome::Kind::kNotCreated:
      AppendAscii(line, "create ");
      break;
    case TemplateOutcome::Kind::kNotWritten:
      AppendAscii(line, "write ");
      break;
  }
  line += outcome.output;
  AppendAscii(line, " ERROR");
}

// What ends every line: the repository's path after a tab.
void AppendPathAndEnd(NativeString& line, const NativeString& path) {
  line.push_back('\t');
  line.append(path);
  AppendAscii(line, "\r\n");
}

}  // namespace

bool CarriesError(const RepositoryOutcome& outcome) {
  if (outcome.answer.runs_not_started > 0 || !outcome.answer.version) return true;
  if (outcome.hidden && !*outcome.hidden) return true;
  for (const TemplateOutcome& one : outcome.templates) {
    if (one.kind != TemplateOutcome::Kind::kWritten) return true;
  }
  return outcome.headers && (outcome.headers->version_h != HeaderOutcome::kWritten ||
                             outcome.headers->version_mb_h != HeaderOutcome::kWritten);
}

NativeString ConsoleLine(const RepositoryOutcome& outcome) {
  NativeString line;
  for (int run = 0; run < outcome.answer.runs_not_started; ++run) AppendAscii(line, "git_ERROR");
  if (outcome.answer.version) {
    line += ConsoleTextOf(*outcome.answer.version);
  } else {
    AppendAscii(line, "git ERROR");
  }
  if (outcome.headers) {
    AppendHeaderMessage(line, outcome.headers->version_h, "version.h");
    AppendHeaderMessage(line, outcome.headers->version_mb_h, "version_mb.h");
  }
  if (outcome.hidden && !*outcome.hidden) AppendAscii(line, "exclude ERROR");
  for (const TemplateOutcome& one : outcome.templates) AppendTemplateMessage(line, one);
  AppendPathAndEnd(line, outcome.path);
  return line;
}

bool CarriesMessage(const RepositoryOutcome& outcome) {
  if (!outcome.answer.version) return true;
  // Compared with the line itself, so that whatever ConsoleLine comes to
  // show besides the version and the path counts as a message.
  NativeString bare = ConsoleTextOf(*outcome.answer.version);
  AppendPathAndEnd(bare, outcome.path);
  return ConsoleLine(outcome) != bare;
}

}  // namespace verstamp
