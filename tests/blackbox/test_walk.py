"""Which directories a run visits, in which order, and how it prints them."""

import os
import unittest

from harness import EOL, ON_WINDOWS, Tree

VERSION = b"v1.2-5-gdf90fe7"


class WalkOrder(Tree):
    def test_innermost_repository_first_and_root_never_tested(self):
        self.make_repo(commits=6, tag="v1.2")  # the root itself
        outer = self.make_repo("outer", commits=6, tag="v1.2")
        inner = self.make_repo("outer", "sub", "inner", commits=6, tag="v1.2")
        self.assertEqual(self.stamp(), self.line(VERSION, inner) + self.line(VERSION, outer))
        self.assertNoHeaders(self.path())

    def test_siblings_follow_the_listing_order(self):
        names = ["b", "a", ".github", "..x", "c d"]
        repos = {name: self.make_repo(name, commits=6, tag="v1.2") for name in names}
        os.makedirs(self.path("plain", "deeper"))
        expected = b"".join(self.line(VERSION, repos[name])
                            for name in self.listing(self.root) if name in repos)
        self.assertEqual(self.stamp(), expected)

    def test_root_that_is_a_repository_with_none_below(self):
        self.make_repo(commits=6, tag="v1.2")
        self.assertEqual(self.stamp(), b"")
        self.assertNoHeaders(self.path())


class RootPaths(Tree):
    def test_relative_root_stamps_every_repository(self):
        first = self.make_repo("first", commits=6, tag="v1.2")
        second = self.make_repo("second", commits=6, tag="v1.2")
        out = self.stamp("root", cwd=self.tmp)
        self.assertEqual(sorted(out.split(EOL)),
                         sorted([b"", VERSION + b"\troot/first", VERSION + b"\troot/second"]))
        for repo in (first, second):
            wide, _ = self.headers(repo)
            self.assertIn('#define ver_str_long _T("v1.2-5-gdf90fe7")\r\n', wide)

    def test_dot_root_and_trailing_separator_are_kept_as_typed(self):
        repo = self.make_repo("app", commits=6, tag="v1.2")
        self.assertEqual(self.stamp(".", cwd=self.root), VERSION + b"\t./app" + EOL)
        self.assertEqual(self.stamp(self.root + "/"),
                         self.line(VERSION, self.root.encode() + b"//app"))
        self.assertTrue(os.path.exists(os.path.join(repo, b"version.h")))

    def test_root_that_cannot_be_listed(self):
        file_root = os.path.join(self.tmp, "file")
        open(file_root, "w").close()
        for root in (os.path.join(self.tmp, "missing"), file_root, ""):
            with self.subTest(root=root):
                status, out, err = self.run_verstamp([root])
                self.assertEqual((status, out), (2, b""))
                prefix = b"verstamp: cannot list " + self.shown(root.encode()) + b": "
                self.assertTrue(err.startswith(prefix), err)
                # The system's reason follows, on one line.
                self.assertTrue(err.endswith(b"\n") and len(err) > len(prefix) + 2, err)
                self.assertEqual(err.count(b"\n"), 1, err)

    def test_argument_count_other_than_one(self):
        for args in ([], ["a", "b"], ["a", "b", "c"]):
            with self.subTest(args=args):
                status, out, _ = self.run_verstamp(args)
                self.assertEqual((status, out), (2, b"no path or many path"))


class Names(Tree):
    def test_any_name_is_walked_stamped_and_printed_in_full(self):
        if ON_WINDOWS:
            # UTF-16 names, also beyond the ANSI and OEM code pages; printed as
            # UTF-8 when the output is redirected.
            names = [b"with space", "\u00e9t\u00e9".encode(), "\u7248\u672c \u0394".encode()]
        else:
            # Bytes: also what is no UTF-8 or holds control characters.
            names = [b"with space", b"latin1-\xe9", b"new\nline", b"tab\there",
                     "\u00e9t\u00e9".encode()]
        for name in names:
            with self.subTest(name=name):
                parent = self.path(b"p-" + name.replace(b"\n", b"_").replace(b"\t", b"_"))
                repo = self.make_repo(parent, name, commits=6, tag="v1.2")
                self.assertEqual(self.stamp(parent), self.line(VERSION, repo))
                self.assertTrue(os.path.isfile(os.path.join(repo, b"version_mb.h")))


class Links(Tree):
    def test_directory_links_are_neither_followed_nor_tested(self):
        elsewhere = os.path.join(self.tmp.encode(), b"elsewhere")
        outside = self.make_repo(os.path.join(elsewhere, b"repo"), commits=6, tag="v1.2")
        os.symlink(elsewhere, self.path("to-elsewhere"))
        os.symlink(outside, self.path("to-repo"))
        os.symlink(self.root, self.path("loop"))
        inside = self.make_repo("inside", commits=6, tag="v1.2")
        os.symlink(b"..", os.path.join(inside, b"up"))
        self.assertEqual(self.stamp(), self.line(VERSION, inside))
        self.assertNoHeaders(outside)

    def test_a_linked_tree_is_stamped_through_its_own_path(self):
        elsewhere = os.path.join(self.tmp.encode(), b"elsewhere")
        repo = self.make_repo(os.path.join(elsewhere, b"repo"), commits=6, tag="v1.2")
        os.symlink(elsewhere, self.path("link"))
        out = self.stamp(self.path("link"))
        self.assertEqual(out, self.line(VERSION, self.path("link", "repo")))
        self.assertTrue(os.path.isfile(os.path.join(repo, b"version.h")))


class Permissions(Tree):
    def test_unreadable_subdirectory_is_skipped_silently(self):
        hidden = self.make_repo("locked", "hidden", commits=6, tag="v1.2")
        shown = self.make_repo("open", commits=6, tag="v1.2")
        os.chmod(self.path("locked"), 0)
        out = self.stamp(unprivileged=True)
        self.assertEqual(out, self.line(VERSION, shown))
        os.chmod(self.path("locked"), 0o755)
        self.assertNoHeaders(hidden)


if __name__ == "__main__":
    unittest.main()
