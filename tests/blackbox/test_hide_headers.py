"""--hide-headers: the headers listed in each stamped repository's local
exclude file, so that git status shows nothing of them."""

import os
import subprocess
import unittest

from harness import EOL, ON_WINDOWS, Tree

HIDDEN = b"/version.h\n/version_mb.h\n"


class HideHeaders(Tree):
    def porcelain(self, where):
        return self.git(where, "status", "--porcelain", "--ignore-submodules=none")

    def exclude_of(self, repo):
        """The local exclude file git reads for the work tree at `repo`."""
        path = self.git(repo, "rev-parse", "--git-path", "info/exclude").encode()
        return os.path.join(repo, path)

    def make_superproject(self):
        """ROOT a repository with a submodule at sub/ and a linked worktree at
        wt/, which its exclude file lists. Returns (root, sub, wt)."""
        origin = os.path.join(self.tmp.encode(), b"origin")
        os.mkdir(origin)
        self.git(origin, "init", "-q", "-b", "main")
        self.commit(origin, 1, record=False)
        root = self.make_repo()
        self.git(root, "-c", "protocol.file.allow=always", "submodule", "add", "-q",
                 origin.decode(), "sub")
        self.commit(root, 2)
        self.git(root, "worktree", "add", "-q", "wt")
        with open(self.exclude_of(root), "ab") as f:
            f.write(b"/wt/\n")
        sub, wt = self.path("sub"), self.path("wt")
        if ON_WINDOWS:
            for repo in (root, sub, wt):
                self.record_git_answers(repo)
        return root, sub, wt

    def test_superproject_submodule_and_worktree_show_nothing(self):
        root, sub, wt = self.make_superproject()
        excludes = {self.exclude_of(repo) for repo in (root, sub, wt)}
        # The worktree reads its main repository's file; the submodule one in
        # the superproject's git directory.
        self.assertEqual(len(excludes), 2)
        before = {path: self.read(path) for path in excludes}
        # Without the option nothing is hidden, and no exclude file changes.
        self.stamp("--include-root", self.root)
        self.assertIn("?? version.h", self.porcelain(root))
        self.assertEqual({path: self.read(path) for path in excludes}, before)
        for run in (1, 2):
            with self.subTest(run=run):
                status, out, err = self.run_verstamp(
                    ["--hide-headers", "--strict", "--include-root", self.root])
                self.assertEqual((status, err), (0, b""), out)
                self.assertNotIn(b"ERROR", out)
                self.assertEqual(out.count(b"\t"), 3, out)
                for repo in (root, sub, wt):
                    self.assertEqual(self.porcelain(repo), "", repo)
                    self.assertTrue(os.path.exists(os.path.join(repo, b"version_mb.h")))
                for path in excludes:
                    # git's own lines and the user's stay; ours follow once.
                    self.assertEqual(self.read(path), before[path] + HIDDEN, path)

    def test_a_repository_with_a_version_h_of_its_own_is_left_alone(self):
        root = self.make_repo()
        with open(self.path("version.h"), "wb") as f:
            f.write(b"#define OWN_VERSION 3\n")
        self.git(root, "add", "version.h")
        self.commit(root, 2)
        exclude = self.exclude_of(root)
        before = self.read(exclude)
        status, out, _ = self.run_verstamp(["--hide-headers", "--include-root", self.root])
        self.assertEqual(status, 0)
        self.assertIn(b"foreign version.h ERROR\t", out)
        self.assertNotIn(b"exclude ERROR", out)
        self.assertEqual(self.read(exclude), before)
        self.assertEqual(self.read(self.path("version.h")), b"#define OWN_VERSION 3\n")

    def test_a_missing_info_directory_or_file_is_made(self):
        for name, remove in (("no info", "info"), ("no exclude", os.path.join("info", "exclude"))):
            with self.subTest(name):
                repo = self.make_repo(name)
                target = os.path.join(repo, b".git", remove.encode())
                if remove == "info":
                    subprocess.run(["rm", "-r", target], check=True)
                else:
                    os.remove(target)
                out = self.stamp("--hide-headers", "--strict", "--include-root", self.path(name))
                self.assertNotIn(b"ERROR", out)
                self.assertEqual(self.read(os.path.join(repo, b".git", b"info", b"exclude")),
                                 HIDDEN)
                self.assertEqual(self.porcelain(repo), "")

    def test_an_exclude_file_that_cannot_be_replaced(self):
        """The headers are written all the same; the line says what was not,
        and standard error why (Windows says some in its own words)."""
        outside = os.path.join(self.tmp.encode(), b"outside")
        os.mkdir(outside)
        target = os.path.join(outside, b"exclude")
        with open(target, "wb") as f:
            f.write(b"# not git's\n")

        def too_large(info):
            with open(os.path.join(info, b"exclude"), "wb") as f:
                f.write(b"#" * (1 << 20) + b"\n")

        def small(info):
            with open(os.path.join(info, b"exclude"), "wb") as f:
                f.write(b"#" * 4000 + b"\n")

        # (case, spoil, file size limit, why: standard error after "exclude
        # file: ", on Linux and on Windows)
        cases = [("exclude is a directory", lambda info: os.mkdir(os.path.join(info, b"exclude")),
                  None, b"info/exclude is not replaced: a link or not a regular file",
                  b"info/exclude is not replaced: "),
                 ("exclude is larger than 1 MiB", too_large, None,
                  b"info/exclude is larger than 1 MiB", b"info/exclude is larger than 1 MiB"),
                 ("the disk is full", small, 3000,
                  b"info/exclude is not replaced: File too large",
                  b"info/exclude is not replaced: "),
                 ("exclude is a link",
                  lambda info: os.symlink(target, os.path.join(info, b"exclude")), None,
                  b"info/exclude is not replaced: a link or not a regular file",
                  b"info/exclude is not replaced: a link or not a regular file"),
                 ("info is a link", lambda info: (subprocess.run(["rm", "-r", info], check=True),
                                                  os.symlink(outside, info)), None,
                  b"info cannot be opened: Not a directory", b"info cannot be opened: ")]
        for name, spoil, size_limit, why, why_on_windows in cases:
            with self.subTest(name):
                repo = self.make_repo(name)
                info = os.path.join(repo, b".git", b"info")
                os.remove(os.path.join(info, b"exclude"))
                spoil(info)
                arguments = ["--hide-headers", "--include-root", self.path(name)]
                status, out, err = self.run_verstamp(arguments, file_size_limit=size_limit)
                said = (b"verstamp: " + self.shown(repo) +
                        b": the headers are not listed in git's exclude file: ")
                self.assertEqual(status, 0)
                if ON_WINDOWS:
                    self.assertTrue(err.startswith(said + why_on_windows), err)
                else:
                    self.assertEqual(err, said + why + b"\n")
                self.assertTrue(out.endswith(b"exclude ERROR\t" + self.shown(repo) + EOL), out)
                self.assertTrue(os.path.exists(os.path.join(repo, b"version.h")))
                self.assertTrue(os.path.exists(os.path.join(repo, b"version_mb.h")))
                self.assertEqual(self.read(target), b"# not git's\n")
                status, _, _ = self.run_verstamp(["--hide-headers", "--strict", *arguments[1:]],
                                                 file_size_limit=size_limit)
                self.assertEqual(status, 1)


if __name__ == "__main__":
    unittest.main()
