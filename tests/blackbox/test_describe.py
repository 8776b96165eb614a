"""What git describe is asked: --dirty, and the options that choose the tag
(--match, --exclude, --first-parent), on real repositories."""

import os
import subprocess
import time
import unittest

from harness import EOL, ON_WINDOWS, StandInTree, Tree, expected_header

DESCRIBE = ["describe", "--tags", "--long"]
DIRTY = ["--dirty", "--always"]


class Dirty(Tree):
    def commit_file(self, repo, number, text):
        with open(os.path.join(repo, b"tracked.txt"), "w") as f:
            f.write(text)
        self.git(repo, "add", "tracked.txt")
        self.commit(repo, number)

    def test_only_changes_to_tracked_files_count(self):
        def modify(repo):
            with open(os.path.join(repo, b"tracked.txt"), "w") as f:
                f.write("edited\n")

        def stage(repo):
            modify(repo)
            self.git(repo, "add", "tracked.txt")

        def add_untracked(repo):
            with open(os.path.join(repo, b"untracked.txt"), "w") as f:
                f.write("new\n")

        cases = [
            # name, tag, config, change, dirty
            ("clean", "v1.2", {}, None, False),
            ("modified", "v1.2", {}, modify, True),
            ("staged", "v1.2", {}, stage, True),
            ("untracked only", "v1.2", {}, add_untracked, False),
            ("untagged clean", None, {}, None, False),
            ("untagged dirty", None, {}, modify, True),
            # git abbreviates to four characters; the hash keeps seven.
            ("untagged short abbreviation", None, {"core.abbrev": "4"}, modify, True),
        ]
        expected = {}
        for name, tag, config, change, dirty in cases:
            repo = self.make_repo(name, commits=4, tag=tag, tag_after=4, config=config)
            self.commit_file(repo, 5, "committed\n")
            if change:
                change(repo)
            if ON_WINDOWS:
                self.record_git_answers(repo, DESCRIBE + DIRTY)
            head = self.git(repo, "rev-parse", "HEAD")
            if tag:
                version = f"{tag}-1-g{self.git(repo, 'rev-parse', '--short', 'HEAD')}"
                dotted = f"{tag}.1"
            else:
                version, dotted = head[:7], None
            if dirty:
                version += "-dirty"
            expected[repo] = (version, dotted, int(head[:4], 16))
        out = self.stamp("--dirty", self.root)
        # Each line once, in whatever order the platform lists the trees.
        self.assertEqual(sorted(line + EOL for line in out.split(EOL)[:-1]),
                         sorted(self.line(version.encode(), repo)
                                for repo, (version, _, _) in expected.items()))
        for repo, (version, dotted, short_int) in expected.items():
            with self.subTest(repo=repo):
                self.assertEqual(self.headers(repo)[0], expected_header(version, dotted, short_int))
        # The headers just written are untracked: the clean trees stay clean.
        self.assertEqual(self.stamp("--dirty", self.root), out)

    def test_without_dirty_a_modified_tree_shows_no_mark(self):
        repo = self.make_repo("app", commits=4)
        self.commit_file(repo, 5, "committed\n")
        with open(os.path.join(repo, b"tracked.txt"), "w") as f:
            f.write("edited\n")
        if ON_WINDOWS:
            self.record_git_answers(repo)
        hash_only = self.git(repo, "rev-parse", "HEAD")[:7].encode()
        self.assertEqual(self.stamp(), self.line(hash_only, repo))

    def test_a_flip_between_clean_and_dirty_is_a_new_version(self):
        repo = self.make_repo("app", commits=4, tag="v1.2", tag_after=4)
        self.commit_file(repo, 5, "committed\n")
        self.stamp("--dirty", "--rebuild-on-change", self.root)
        names = (b"version.h", b"version_mb.h")
        back_dated = [os.stat(os.path.join(repo, name)).st_mtime_ns for name in names]
        clean = f"v1.2-1-g{self.git(repo, 'rev-parse', '--short', 'HEAD')}".encode()
        for change, version in (("edited\n", clean + b"-dirty"), ("committed\n", clean)):
            with self.subTest(change=change):
                with open(os.path.join(repo, b"tracked.txt"), "w") as f:
                    f.write(change)
                if ON_WINDOWS:
                    self.record_git_answers(repo, DESCRIBE + DIRTY)
                before = time.time_ns()
                out = self.stamp("--dirty", "--rebuild-on-change", self.root)
                self.assertEqual(out, self.line(version, repo))
                for name, old in zip(names, back_dated):
                    mtime = os.stat(os.path.join(repo, name)).st_mtime_ns
                    self.assertNotEqual(mtime, old)
                    # File times come from the kernel's coarse clock: allow a tick.
                    self.assertGreaterEqual(mtime, before - 50_000_000)


class ChoosingTheTag(Tree):
    """One repository: v1.0 on the first commit, rc-3 on main, v2.0 on a
    branch that reaches main only through a merge."""

    def make_history(self):
        repo = self.make_repo("app", commits=1, tag="v1.0")
        self.git(repo, "checkout", "-q", "-b", "feature")
        self.commit(repo, 2, record=False)
        self.git(repo, "tag", "v2.0")
        self.git(repo, "checkout", "-q", "main")
        self.commit(repo, 3, record=False)
        self.commit(repo, 4, record=False)
        self.git(repo, "tag", "rc-3")
        self.git_env["GIT_AUTHOR_DATE"] = self.git_env["GIT_COMMITTER_DATE"] = \
            "2024-01-05T10:00:00+00:00"
        self.git(repo, "merge", "-q", "--no-ff", "-m", "merge feature", "feature")
        self.commit(repo, 6, record=False)
        return repo

    def test_options_are_given_to_describe_in_their_order(self):
        repo = self.make_history()
        short = self.git(repo, "rev-parse", "--short", "HEAD")
        cases = [
            # verstamp's options, git's, the version they give
            ([], [], f"rc-3-3-g{short}"),
            (["--match", "rc-*"], ["--match=rc-*"], f"rc-3-3-g{short}"),
            (["--match=v*"], ["--match=v*"], f"v2.0-4-g{short}"),
            (["--exclude", "rc-*"], ["--exclude=rc-*"], f"v2.0-4-g{short}"),
            (["--exclude", "rc-*", "--first-parent"], ["--exclude=rc-*", "--first-parent"],
             f"v1.0-4-g{short}"),
            (["--first-parent", "--match", "v2*", "--match", "rc-*"],
             ["--first-parent", "--match=v2*", "--match=rc-*"], f"rc-3-2-g{short}"),
            # No tag matches: the hash stands in, with the mark where asked.
            (["--match", "nothing*"], ["--match=nothing*"], short[:7]),
            (["--match", "nothing*", "--dirty"], DIRTY + ["--match=nothing*"], short[:7]),
            # A pattern that begins with "-" is a pattern, not an option.
            (["--match", "-*", "--match", "v1*"], ["--match=-*", "--match=v1*"],
             f"v1.0-5-g{short}"),
        ]
        if ON_WINDOWS:
            self.record_git_answers(repo, *(DESCRIBE + git_options for _, git_options, _ in cases))
        for options, _, version in cases:
            with self.subTest(options=options):
                self.assertEqual(self.stamp(*options, self.root), self.line(version.encode(), repo))


class DescribeFailures(Tree):
    """The hash stands in silently only where git says no tag describes
    HEAD; any other failure of describe is said, and is an error."""

    def run_merged(self, args):
        """(status, standard error and output on one pipe), so that what
        comes before a line shows."""
        command, env = self.verstamp_command(args)
        result = subprocess.run(command, env=env, cwd=self.tmp, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
        return result.returncode, result.stdout

    def test_a_history_that_cannot_be_read_to_its_tag(self):
        repo = self.make_repo("broken", commits=4, tag="v1.0")
        middle = self.git(repo, "rev-parse", "HEAD~2")
        os.remove(os.path.join(repo, b".git", b"objects", middle[:2].encode(),
                               middle[2:].encode()))
        if ON_WINDOWS:
            self.record_git_answers(repo, [*DESCRIBE, *DIRTY])
        for options in ([], ["--dirty"]):
            with self.subTest(options=options):
                status, merged = self.run_merged(["--strict", *options, self.root])
                self.assertEqual(status, 1, merged)
                line = self.line(b"git ERROR", repo)
                self.assertTrue(merged.endswith(line), merged)
                self.assertIn(f"error: Could not read {middle}\n".encode(), merged[:-len(line)])
                self.assertNoHeaders(repo)

    def test_a_repository_with_no_commit_yet(self):
        repo = self.path("empty")
        os.makedirs(repo)
        self.git(repo, "init", "-q", "-b", "main")
        if ON_WINDOWS:
            self.record_git_answers(repo, [*DESCRIBE, *DIRTY])
        nl = b"\r\n" if ON_WINDOWS else b"\n"
        said = b"verstamp: " + self.shown(repo) + b": no commit yet" + nl
        cases = {(): b"fatal: ambiguous argument 'HEAD': unknown revision",
                 ("--dirty",): b"fatal: bad revision 'HEAD'"}
        for options, git_said in cases.items():
            with self.subTest(options=options):
                status, merged = self.run_merged(["--strict", *options, self.root])
                self.assertEqual(status, 1, merged)
                self.assertTrue(merged.endswith(said + self.line(b"git ERROR", repo)), merged)
                self.assertIn(git_said, merged)
                self.assertLess(merged.index(git_said), merged.index(said))
                self.assertNoHeaders(repo)

    def test_no_tag_is_no_news(self):
        cases = {"untagged": {}, "no tag matches": {"tag": "rc-1"}}
        repos = {name: self.make_repo(name, commits=2, **kwargs) for name, kwargs in cases.items()}
        status, out, err = self.run_verstamp(["--strict", "--match=v*", self.root])
        self.assertEqual((status, err), (0, b""))
        for repo in repos.values():
            self.assertIn(self.line(self.git(repo, "rev-parse", "HEAD")[:7].encode(), repo), out)

    @unittest.skipIf(ON_WINDOWS, "the stand-in writes no trace")
    def test_the_callers_git_trace_is_no_complaint(self):
        repo = self.make_repo("untagged", commits=2)
        short = self.git(repo, "rev-parse", "HEAD")[:7].encode()
        for variable in ("GIT_TRACE", "GIT_TRACE2", "GIT_TRACE2_PERF"):
            for options in ([], ["--dirty"]):
                with self.subTest(variable=variable, options=options):
                    status, out, err = self.run_verstamp(["--strict", *options, self.root],
                                                         env={variable: "1"})
                    self.assertEqual((status, out), (0, self.line(short, repo)), err)


class ShallowClones(Tree):
    """A shallow clone whose history reaches no tag gets the hash, and
    standard error says why and how to fetch the tags; it is no error."""

    def clone(self, origin, name, depth):
        clone = self.path(name)
        self.git(self.root, "clone", "-q", "--depth", str(depth),
                 "file://" + origin.decode(), name)
        return clone

    def note(self, repo):
        nl = b"\r\n" if ON_WINDOWS else b"\n"
        return (b"verstamp: " + self.shown(repo) +
                b": a shallow clone whose history reaches no tag, so the commit hash stands in;"
                b" 'git fetch --tags --unshallow' gets the tags (in CI, a checkout of full"
                b" depth, such as fetch-depth: 0)" + nl)

    def test_a_shallow_clone_past_its_tag_is_said_once(self):
        origin = self.make_repo("origin", commits=3, tag="v1.0")
        past_tag = self.clone(origin, "past-tag", depth=1)
        to_tag = self.clone(origin, "to-tag", depth=3)
        worktree = self.path("worktree")
        self.git(past_tag, "worktree", "add", "-q", worktree)
        repos = (origin, past_tag, to_tag, worktree)
        if ON_WINDOWS:
            for repo in repos:
                self.record_git_answers(repo, [*DESCRIBE, *DIRTY])
        described = self.git(origin, "describe", "--tags", "--long").encode()
        short = self.git(origin, "rev-parse", "--short=7", "HEAD").encode()
        versions = {origin: described, past_tag: short, to_tag: described, worktree: short}
        for options in ([], ["--dirty"]):
            with self.subTest(options=options):
                status, out, err = self.run_verstamp(["--strict", *options, self.root])
                self.assertEqual(status, 0, err)
                self.assertEqual(sorted(out.split(EOL)[:-1]),
                                 sorted(self.line(versions[repo], repo)[:-len(EOL)]
                                        for repo in repos))
                self.assertEqual(sorted(err.splitlines(keepends=True)),
                                 sorted((self.note(past_tag), self.note(worktree))))


class DescribeArguments(StandInTree):
    def test_the_arguments_git_is_given(self):
        repo = self.fake_repo("app", describe=b"v1-0-gabc1234\n")
        self.stamp("--exclude", "a b", "--dirty", "--match", "-x", "--first-parent", self.root,
                   "--match=", env=self.env)
        describe = ("describe --tags --long --dirty --always --exclude=a b --match=-x "
                    "--first-parent --match=")
        self.assertEqual(self.calls(), [f"{repo.decode()}|{describe}"])
        # A configuration that may set a filter program is asked about
        # first, as the refresh of --dirty would run it.
        with open(os.path.join(repo, b".git", b"config"), "w") as f:
            f.write('[filter "lfs"]\n\trequired = true\n')
        os.remove(self.log)
        self.stamp("--exclude", "a b", "--dirty", "--match", "-x", "--first-parent", self.root,
                   "--match=", env=self.env)
        self.assertEqual(self.calls(), [f"{repo.decode()}|config --includes --show-scope "
                                        "--name-only -z --get-regexp "
                                        "^filter\\..*\\.(clean|process)$",
                                        f"{repo.decode()}|{describe}"])

    def test_a_pattern_option_without_its_pattern(self):
        for option in ("--match", "--exclude"):
            with self.subTest(option=option):
                status, out, err = self.run_verstamp([self.root, option])
                self.assertEqual((status, out), (2, b""))
                self.assertEqual(err.replace(b"\r", b""),
                                 f"verstamp: {option} needs a PATTERN; try --help\n".encode())


if __name__ == "__main__":
    unittest.main()
