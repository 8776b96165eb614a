"""What one run writes: console bytes, both headers to the byte, file times."""

import os
import unittest

from harness import Tree, compile_check, expected_header, narrow_lines

TAGGED_VERSION_H = (
    '#define ver_str _T("v1.2.5")\r\n'
    '#define ver_str_long _T("v1.2-5-gdf90fe7")\r\n'
    "#define ver_int 250320\r\n"
    '#define BUILD_DATEX _T("07e90314")\r\n'
    '#define BUILD_DATE _T("2025-03-20")\r\n'
    "#define BUILD_TIME_T 1742472000\r\n"
    "#define BUILD_YEAR 2025\r\n"
    "#define BUILD_SHORT_YEAR 25\r\n"
    "#define BUILD_MONTH 3\r\n"
    "#define ver_short_int 57232\r\n").encode("utf-16-le")

TAGGED_VERSION_MB_H = (
    b'#define mb_ver_str "v1.2.5"\r\n'
    b'#define mb_ver_str_long "v1.2-5-gdf90fe7"\r\n'
    b"#define mb_ver_int 250320\r\n"
    b'#define mb_BUILD_DATEX "07e90314"\r\n'
    b'#define mb_BUILD_DATE "2025-03-20"\r\n'
    b"#define mb_BUILD_TIME_T 1742472000\r\n"
    b"#define mb_BUILD_YEAR 2025\r\n"
    b"#define mb_BUILD_SHORT_YEAR 25\r\n"
    b"#define mb_BUILD_MONTH 3\r\n"
    b"#define mb_ver_short_int 57232\r\n")


class TaggedRepository(Tree):
    def test_console_headers_and_times_are_exact(self):
        repo = self.make_repo("app", commits=6, tag="v1.2")
        created = self.stamp_time_ns(repo)
        out = self.stamp()
        self.assertEqual(out, self.line(b"v1.2-5-gdf90fe7", repo))
        # Times first: reading a file may move its access time.
        self.assertStampedWith(repo, created)
        self.assertEqual(self.read(os.path.join(repo, b"version.h")), TAGGED_VERSION_H)
        self.assertEqual(self.read(os.path.join(repo, b"version_mb.h")), TAGGED_VERSION_MB_H)
        # No shell ran the commands, so no "2>nul" left a file named nul.
        self.assertFalse(os.path.lexists(os.path.join(repo, b"nul")))

    def test_every_run_rewrites_both_headers(self):
        repo = self.make_repo("app", commits=6, tag="v1.2")
        # Headers of an earlier run, longer than the new ones: nothing of
        # them may remain.
        stale = {b"version.h": '#define ver_str _T("v0")\r\n'.encode("utf-16-le"),
                 b"version_mb.h": b'#define mb_ver_str "v0"\r\n'}
        for name, start in stale.items():
            with open(os.path.join(repo, name), "wb") as f:
                f.write(start + b"#error stale\r\n" * 500)
        self.stamp()
        self.assertEqual(self.read(os.path.join(repo, b"version.h")), TAGGED_VERSION_H)
        self.assertEqual(self.read(os.path.join(repo, b"version_mb.h")), TAGGED_VERSION_MB_H)
        created = self.stamp_time_ns(repo)
        self.stamp(clock="2026-01-02 03:04:05")
        self.assertStampedWith(repo, created)
        wide, narrow = self.headers(repo)
        self.assertIn('#define BUILD_DATE _T("2026-01-02")\r\n', wide)
        self.assertIn(b"#define mb_BUILD_TIME_T 1767323045\r\n", narrow)


class VersionForms(Tree):
    """Each kind of tag and repository, through real git."""

    def test_version_text_and_header_lines(self):
        long_tag = "release-candidate-with-a-rather-long-name"
        cases = [
            # name, how to make it, console version, dotted, short hash value
            ("untagged", dict(commits=1), "9fdc747", None, 0x9FDC),
            ("hyphens", dict(commits=6, tag="v1-2-3"), "v1-2-3-5-gdf90fe7", "v1.2.3.5", 0xDF90),
            # The last "-g" ends the tag: describe puts the count and hash last.
            ("gamma", dict(commits=6, tag="v1-gamma"), "v1-gamma-5-gdf90fe7", "v1.gamma.5",
             0xDF90),
            ("gcc", dict(commits=6, tag="release-gcc-12"), "release-gcc-12-5-gdf90fe7",
             "release.gcc.12.5", 0xDF90),
            ("exact", dict(commits=6, tag="v2.0", tag_after=6), "v2.0-0-gdf90fe7", "v2.0.0",
             0xDF90),
            # Parentheses are the tag's own: both headers keep them.
            ("parentheses", dict(commits=6, tag="v2.0(rc1)"), "v2.0(rc1)-5-gdf90fe7",
             "v2.0(rc1).5", 0xDF90),
            # However long the text, the short hash comes from the hash.
            ("long tag", dict(commits=6, tag=long_tag), long_tag + "-5-gdf90fe7",
             long_tag.replace("-", ".") + ".5", 0xDF90),
            # Larger repositories print longer hashes: the same four digits.
            ("abbrev 12", dict(commits=6, tag="v1.2", config={"core.abbrev": "12"}),
             "v1.2-5-gdf90fe729411", "v1.2.5", 0xDF90),
        ]
        for name, how, version, dotted, short_int in cases:
            with self.subTest(name):
                repo = self.make_repo(name, "app", **how)
                out = self.stamp(self.path(name))
                self.assertEqual(out, self.line(version.encode(), repo))
                wide, narrow = self.headers(repo)
                header = expected_header(version, dotted, short_int)
                self.assertEqual(wide, header)
                self.assertEqual(narrow, self.narrow(narrow_lines(header)))

    def test_quote_in_tag_is_escaped_in_both_headers(self):
        # git allows '"' in a tag name (not '\\'; the stand-in git covers that).
        repo = self.make_repo("q", commits=6, tag='v"1"')
        self.assertEqual(self.stamp(), self.line(b'v"1"-5-gdf90fe7', repo))
        wide, narrow = self.headers(repo)
        self.assertTrue(wide.startswith('#define ver_str _T("v\\"1\\".5")\r\n'
                                        '#define ver_str_long _T("v\\"1\\"-5-gdf90fe7")\r\n'),
                        wide)
        self.assertTrue(narrow.startswith(b'#define mb_ver_str "v\\"1\\".5"\r\n'
                                          b'#define mb_ver_str_long "v\\"1\\"-5-gdf90fe7"\r\n'),
                        narrow)
        # Both headers compile, and the strings hold the tag as it is.
        self.assertIsNone(compile_check(repo, '#include "version_mb.h"\n#include <string_view>\n'
                                        'static_assert(std::string_view(mb_ver_str_long) == '
                                        '"v\\"1\\"-5-gdf90fe7");\n'))
        self.assertIsNone(compile_check(repo, '#define _T(x) L##x\n#include "version.h"\n'
                                        'constexpr bool same(const wchar_t* a, const wchar_t* b) {'
                                        ' return *a == *b && (*a == 0 || same(a + 1, b + 1)); }\n'
                                        'static_assert(same(ver_str, L"v\\"1\\".5"));\n',
                                        wide=True))

    def test_repository_without_commits_gets_no_headers(self):
        repo = self.make_repo("empty", commits=0)
        status, out, err = self.run_verstamp()
        self.assertEqual((status, out), (0, self.line(b"git ERROR", repo)))
        # rev-parse's complaint reaches the console's error stream; the
        # "HEAD" it prints on standard output is not taken for a version.
        self.assertIn(b"HEAD", err)
        self.assertNoHeaders(repo)


class RepositoryMarkers(Tree):
    def test_git_file_marks_a_repository(self):
        # A work tree whose .git is a file naming the real git directory, as
        # with submodules and linked work trees.
        store = self.make_repo("store", commits=6, tag="v1.2")
        work = self.path("work")
        os.mkdir(work)
        with open(os.path.join(work, b".git"), "wb") as f:
            f.write(b"gitdir: " + os.path.join(store, b".git") + b"\n")
        self.git(work, "config", "core.worktree", work.decode())
        out = self.stamp()
        self.assertIn(self.line(b"v1.2-5-gdf90fe7", work), out)
        self.assertEqual(self.read(os.path.join(work, b"version.h")), TAGGED_VERSION_H)

    def test_empty_git_directory_is_tested_and_fails(self):
        lone = self.path("lone")
        os.makedirs(os.path.join(lone, b".git"))
        self.assertEqual(self.stamp(), self.line(b"git ERROR", lone))
        self.assertNoHeaders(lone)


if __name__ == "__main__":
    unittest.main()
