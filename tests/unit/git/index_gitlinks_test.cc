#include "git/index_gitlinks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace verstamp {
namespace {

constexpr std::uint32_t kFile = 0100644;
constexpr std::uint32_t kGitlink = 0160000;
constexpr std::uint32_t kLink = 0120000;

void Put32(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift));
}

void Put16(std::string& out, std::uint32_t value) {
  out.push_back(static_cast<char>(value >> 8));
  out.push_back(static_cast<char>(value));
}

struct Entry {
  std::string path;
  std::uint32_t mode;
};

// An index as git writes it: `hash_bytes` long object names, version 4's
// prefix-compressed paths, `extensions` after the entries, a checksum
// (here of zeros) at the end.
std::string Index(std::uint32_t version, const std::vector<Entry>& entries,
                  std::size_t hash_bytes = 20, bool extended = false,
                  const std::string& extensions = {}) {
  std::string out = "DIRC";
  Put32(out, version);
  Put32(out, static_cast<std::uint32_t>(entries.size()));
  std::string previous;
  for (const Entry& entry : entries) {
    const std::size_t start = out.size();
    for (int field = 0; field < 6; ++field) Put32(out, 0x0000E000);  // times, dev, ino
    Put32(out, entry.mode);
    for (int field = 0; field < 3; ++field) Put32(out, 0x0000E000);  // uid, gid, size
    out.append(hash_bytes, '\xE0');
    Put16(out, (extended ? 0x4000U : 0U) |
                   static_cast<std::uint32_t>(std::min<std::size_t>(entry.path.size(), 0xfff)));
    if (extended) Put16(out, 0);
    if (version == 4) {
      std::size_t common = 0;
      while (common < previous.size() && common < entry.path.size() &&
             previous[common] == entry.path[common]) {
        ++common;
      }
      out.push_back(static_cast<char>(previous.size() - common));  // below 128 here
      out.append(entry.path.substr(common));
      out.push_back('\0');
    } else {
      out.append(entry.path);
      const std::size_t length = out.size() - start;
      out.append(((length + 8) & ~std::size_t{7}) - length, '\0');
    }
    previous = entry.path;
  }
  out.append(extensions);
  out.append(hash_bytes, '\0');
  return out;
}

std::string Extension(const std::string& signature, const std::string& data) {
  std::string out = signature;
  Put32(out, static_cast<std::uint32_t>(data.size()));
  return out + data;
}

TEST(GitlinksOfIndex, TheEntriesOfModeGitlinkInEveryVersionAndHashSize) {
  const std::string long_path(5000, 'd');
  const std::vector<Entry> entries = {{".gitmodules", kFile},   {"lib/inner", kGitlink},
                                      {"lib/innermost", kLink}, {"sub", kGitlink},
                                      {long_path, kGitlink},    {"z", kFile}};
  const IndexGitlinks expected{{"lib/inner", "sub", long_path}, false, std::nullopt};
  std::string shared_index = "sharedindex.";
  for (int byte = 0; byte < 19; ++byte) shared_index += "01";
  shared_index += "fe";
  const struct {
    const char* name;
    std::string index;
    IndexGitlinks gitlinks;
  } cases[] = {
      {"version 2", Index(2, entries), expected},
      {"version 3, extended flags", Index(3, entries, 20, true), expected},
      {"version 4", Index(4, entries), expected},
      {"SHA-256", Index(2, entries, 32), expected},
      {"SHA-256, version 4", Index(4, entries, 32), expected},
      {"with a cache tree", Index(2, entries, 20, false, Extension("TREE", "x 6 0\n")), expected},
      {"no entries", Index(2, {}), IndexGitlinks{}},
      {"no gitlinks", Index(2, {{"a", kFile}, {"b/c", kLink}}), IndexGitlinks{}},
      // Its entries stand in the shared index too, which it names.
      {"split", Index(2, entries, 20, false, Extension("link", std::string(19, '\x01') + "\xfe")),
       IndexGitlinks{expected.paths, false, shared_index}},
      {"split, the name cut", Index(2, entries, 20, false, Extension("link", "ab")),
       UnknownGitlinks()},
      {"version 5", Index(5, entries), UnknownGitlinks()},
      {"version 3 flags in version 2", Index(2, entries, 20, true), UnknownGitlinks()},
      {"cut", Index(2, entries).substr(0, 200), UnknownGitlinks()},
      {"a byte beyond", Index(2, entries) + "x", UnknownGitlinks()},
      {"an extension beyond the end", Index(2, entries, 20, false, Extension("TREE", "x")) + "",
       expected},
      {"not an index", std::string("DIRX") + std::string(40, '\0'), UnknownGitlinks()},
      {"empty", "", UnknownGitlinks()},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GitlinksOfIndex(c.index), c.gitlinks) << c.name;
  }
  std::string overlong = Index(2, entries, 20, false, Extension("TREE", "x"));
  overlong[overlong.size() - 20 - 2] = '\x7f';  // the extension's size past the end
  EXPECT_EQ(GitlinksOfIndex(overlong), UnknownGitlinks());
}

TEST(GitDirectoryOfGitFile, TheLineGitReads) {
  const struct {
    const char* text;
    std::optional<std::string> directory;
  } cases[] = {
      {"gitdir: ../.git/modules/sub\n", "../.git/modules/sub"},
      {"gitdir: /srv/x.git\r\n", "/srv/x.git"},
      {"gitdir: C:/src/x/.git/worktrees/y", "C:/src/x/.git/worktrees/y"},
      {"gitdir: \n", std::nullopt},
      {"gitdir:x\n", std::nullopt},
      {"ref: refs/heads/main\n", std::nullopt},
      {"gitdir: a\nb\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GitDirectoryOfGitFile(c.text), c.directory) << c.text;
  }
}

}  // namespace
}  // namespace verstamp
