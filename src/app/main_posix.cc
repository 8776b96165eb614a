#include <vector>

#include "app/run.h"

int main(int argc, char** argv) {
  // The arguments' bytes are the paths: nothing is converted.
  const std::vector<verstamp::NativeString> arguments(argv, argv + argc);
  return verstamp::RunVerstamp(arguments);
}
