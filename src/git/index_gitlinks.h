#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace verstamp {

// The submodules a git index records: the paths of its entries of mode
// 160000 (gitlinks), which describe --dirty makes git look into.
struct IndexGitlinks {
  std::vector<std::string> paths;
  // The index is not one this reading knows whole (another version, a
  // truncated or malformed file): which gitlinks it holds is not known.
  bool unknown = false;
  // A split index keeps most of its entries in the shared index, the file
  // of this name beside it ("sharedindex." and its object name in
  // hexadecimal); their gitlinks are the repository's too (some may have
  // been removed since: looking into them as well asks too much, never too
  // little).
  std::optional<std::string> shared_index;

  friend bool operator==(const IndexGitlinks&, const IndexGitlinks&) = default;
};

// What an index says that cannot be read whole.
inline IndexGitlinks UnknownGitlinks() {
  IndexGitlinks gitlinks;
  gitlinks.unknown = true;
  return gitlinks;
}

// Reads the bytes of an index file, of version 2, 3 or 4, with SHA-1's or
// SHA-256's object names: the hash size is the one with which the entries,
// the extensions and the closing checksum fill the file exactly.
IndexGitlinks GitlinksOfIndex(std::string_view bytes);

// The git directory a `.git` file names ("gitdir: PATH", a line end
// after it dropped), as git reads the file; nothing for any other text.
std::optional<std::string> GitDirectoryOfGitFile(std::string_view text);

}  // namespace verstamp
