#pragma once

#include <string_view>
#include <vector>

#include "platform/device_name.h"
#include "platform/name_rules.h"
#include "platform/native_string.h"
#include "util/result.h"

namespace verstamp {

// Why a --template path is refused. The path is taken relative to each
// repository, the same on every platform, so "/" and "\" both separate its
// parts everywhere.
enum class TemplatePathProblem {
  kNoInSuffix,  // it does not end in ".in"
  kNoFileName,  // nothing is left of its last part without ".in"
  kHeaderName,  // the file would be named version.h or version_mb.h
  kAbsolute,    // it begins with a separator, or holds a ":" where that
                // names a drive or a stream of another file (Windows)
  kClimbsOut,   // a part of it is "..", which would leave the repository
  kDeviceName,  // a part of it names a device where names such as CON do
};

// The path of the file a template makes: the template's path without its
// ".in". A file named version.h or version_mb.h is refused in any folder
// and whatever the case of its letters (or the dots and blanks after it,
// which Windows drops), since verstamp writes those itself, in this
// repository or in one inside it. `colon` says what a ":" is (kPathColon on
// this platform). Where names such as CON, NUL or aux.h open a device
// (`device_names`, kPlatformDeviceNames for the platform's own), a part of
// the output's path that names one is refused.
BasicResult<NativeString, TemplatePathProblem> TemplateOutputPath(
    std::basic_string_view<NativeChar> template_path, PathColon colon, DeviceNames device_names);

// The parts of a path taken relative to a repository, each folder and
// then the file's name: split at "/" and "\\", without empty parts and ".".
std::vector<NativeString> RelativePathParts(std::basic_string_view<NativeChar> path);

// A --template: its path relative to each repository, as given, and the
// path of the file it makes (TemplateOutputPath).
struct TemplateSetting {
  NativeString path;
  NativeString output;
};

// What standard error says of the problem, after the path: "does not end in
// .in", ...
std::string_view TemplatePathProblemText(TemplatePathProblem problem);

}  // namespace verstamp
