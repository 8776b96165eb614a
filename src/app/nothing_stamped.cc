#include "app/nothing_stamped.h"

#include "platform/shell_word.h"

namespace verstamp {

NativeString NothingStampedMessage(const EmptyRun& run) {
  if (run.root_holds_git) {
    return run.root + NativeFromAscii(" is a git working tree; add --include-root to stamp it too");
  }
  NativeString message = NativeFromAscii("no git working tree in or below ") + run.root;
  if (run.enclosing_work_tree) {
    message += NativeFromAscii(" (") + run.root +
               NativeFromAscii(" lies inside the working tree ") + *run.enclosing_work_tree +
               NativeFromAscii(": run verstamp --include-root ") +
               ShellWord(std::basic_string_view<NativeChar>(*run.enclosing_work_tree), run.shell) +
               NativeFromAscii(")");
  }
  return message;
}

}  // namespace verstamp
