#pragma once

#include <vector>

#include "platform/directory.h"
#include "platform/file_identity.h"
#include "platform/native_string.h"

namespace verstamp {

// The files one repository's run has written, known by identity rather than
// by name: a name can reach a file without being its name (a Windows short
// name such as VERSIO~1.H, another case of its letters, a hard link), and a
// template's output that reaches a header or an earlier output so is not
// written, or it would replace that file.
class WrittenFiles {
 public:
  // Knows version.h and version_mb.h of `repository` as they stand now.
  explicit WrittenFiles(const Directory& repository);

  // Whether `name` in `folder` reaches one of them, or version.h or
  // version_mb.h of `folder` itself (a repository inside this one may hold
  // its own).
  bool Reaches(const Directory& folder, const NativeString& name) const;

  // Knows the file `name` in `folder` is, just after it was written.
  void Add(const Directory& folder, const NativeString& name);

 private:
  std::vector<FileIdentity> identities_;
};

}  // namespace verstamp
