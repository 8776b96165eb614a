#include <vector>

#include "app/run.h"

// The wide entry: arguments arrive as UTF-16 from the command line, so a path
// with characters outside the ANSI code page reaches the walk unchanged.
int wmain(int argc, wchar_t** argv) {
  const std::vector<verstamp::NativeString> arguments(argv, argv + argc);
  return verstamp::RunVerstamp(arguments);
}
