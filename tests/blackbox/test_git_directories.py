"""Git directories outside ROOT: a `.git` file or link is followed as git
follows it, within git's ownership rule. One the same user owns (a
separate git directory, a linked worktree) is stamped and, with
--hide-headers, its exclude file written; one another user owns is refused
by git, and nothing there is written."""

import os
import subprocess
import unittest

from harness import ON_WINDOWS, Tree

NOBODY = 65534
HEADER_LINES = b"/version.h\n/version_mb.h\n"


class SameOwner(Tree):
    def exclude_of(self, git_dir):
        with open(os.path.join(git_dir, b"info", b"exclude"), "rb") as f:
            return f.read()

    def test_separate_git_directory_and_linked_worktree_outside_root(self):
        outside = os.path.join(self.tmp, "outside").encode()
        os.mkdir(outside)
        separate_dir = os.path.join(outside, b"separate.git")
        separate = self.path("separate")
        os.mkdir(separate)
        self.git(separate, "init", "-q", "-b", "main", "--separate-git-dir",
                 separate_dir.decode())
        self.commit(separate, 1, record=False)
        self.git(separate, "tag", "sep-v1")
        main = self.make_repo(os.path.join(outside, b"main"), commits=2, tag="main-v2")
        linked = self.path("linked")
        self.git(main, "worktree", "add", "-q", "--detach", linked.decode())
        self.commit(linked, 3, record=False)
        if ON_WINDOWS:
            self.record_git_answers(separate)
            self.record_git_answers(linked)

        out = self.stamp("--hide-headers", self.root)

        def short(repo):
            return self.git(repo, "rev-parse", "--short=7", "HEAD").encode()

        # Each line ends in "\n"; the order is the listing's.
        self.assertCountEqual([line + b"\n" for line in out.split(b"\n")[:-1]],
                              [self.line(b"main-v2-2-g" + short(linked), linked),
                               self.line(b"sep-v1-0-g" + short(separate), separate)])
        for repo in (separate, linked):
            self.assertIn(b"#define mb_ver_str_long", self.headers(repo)[1])
        # git's own directory for each: the separate one, and the main
        # repository's for the linked worktree, which it shares.
        self.assertTrue(self.exclude_of(separate_dir).endswith(HEADER_LINES))
        self.assertTrue(self.exclude_of(os.path.join(main, b".git")).endswith(HEADER_LINES))


@unittest.skipIf(ON_WINDOWS, "ownership as a POSIX git checks it")
@unittest.skipUnless(hasattr(os, "geteuid") and os.geteuid() == 0,
                     "needs root to give files to another user")
class AnotherUsersGitDirectory(Tree):
    def test_a_git_file_or_link_another_user_owns_is_refused_by_git(self):
        decoy = self.make_repo(os.path.join(self.tmp, "decoy").encode(), commits=2,
                               tag="decoy-v9")
        decoy_git = os.path.join(decoy, b".git")
        exclude = os.path.join(decoy_git, b"info", b"exclude")
        before = self.read(exclude)
        subprocess.run(["chown", "-R", f"{NOBODY}:{NOBODY}", decoy], check=True)
        by_file = self.path("by-file")
        os.mkdir(by_file)
        with open(os.path.join(by_file, b".git"), "wb") as f:
            f.write(b"gitdir: " + decoy_git + b"\n")
        os.chown(os.path.join(by_file, b".git"), NOBODY, NOBODY)
        by_link = self.path("by-link")
        os.mkdir(by_link)
        os.symlink(decoy_git, os.path.join(by_link, b".git"))
        os.lchown(os.path.join(by_link, b".git"), NOBODY, NOBODY)

        status, out, err = self.run_verstamp(["--strict", "--hide-headers", self.root])

        self.assertEqual(status, 1, err)
        self.assertNotIn(b"decoy-v9", out)
        for repo in (by_file, by_link):
            self.assertIn(self.line(b"git ERROR", repo), out)
            self.assertNoHeaders(repo)
        self.assertIn(b"dubious ownership", err)
        self.assertEqual(self.read(exclude), before)


if __name__ == "__main__":
    unittest.main()
