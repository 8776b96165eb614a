"""A repository's own git configuration and attributes make no git that
verstamp starts run a program or reach the network; the user's own
configuration still does what it says. Linux git here; the Windows build
meets the same cases with a real git.exe in test_real_git."""

import os
import shutil
import socket
import unittest

from harness import ON_WINDOWS, Tree

NATIVE_GIT = unittest.skipIf(ON_WINDOWS, "Linux git: under Wine, test_real_git runs these")


class PlantedPrograms(Tree):
    """Each repository names a program of its own that leaves a marker file
    when it runs; no marker may appear."""

    def setUp(self):
        super().setUp()
        self.markers = os.path.join(self.tmp, "markers")
        os.mkdir(self.markers)

    def plant(self, repo, name, passes_input=False):
        """A program in the repository that leaves the marker `name` (a
        filter passes its input on); its absolute path."""
        path = os.path.join(repo, name.encode() + b".sh")
        marker = os.path.join(self.markers, name)
        self.write_script(path, f'#!/bin/sh\necho "$@" >> "{marker}"\n' +
                          ("cat\n" if passes_input else ""))
        return path.decode()

    def ran(self):
        return sorted(os.listdir(self.markers))

    def tagged_with_tracked_file(self, name, config=None, attributes=None):
        """A tagged repository with a committed file whose time then differs
        from the index, so that --dirty refreshes it; `attributes` goes to
        .gitattributes before the commit."""
        repo = self.make_repo_with_tracked_file(name, attributes=attributes)
        for key, value in (config or {}).items():
            self.git(repo, "config", key, value)
        os.utime(os.path.join(repo, b"tracked.txt"), (1_000_000_000, 1_000_000_000))
        return repo

    def described(self, repo, *options):
        return self.git(repo, "describe", "--tags", "--long", *options).encode()

    @NATIVE_GIT
    def test_hooks_of_the_refresh_never_run(self):
        cases = {
            "fsmonitor": lambda repo: {"core.fsmonitor": self.plant(repo, "fsmonitor")},
            "post-index-change in the hooks directory": lambda repo: self.hook(repo, b".git/hooks"),
            "post-index-change in core.hooksPath": lambda repo: {
                "core.hooksPath": self.hook(repo, b"hooks-of-its-own")["_"]},
        }
        expected = b""
        for name, configure in cases.items():
            repo = self.tagged_with_tracked_file(name)
            for key, value in configure(repo).items():
                if key != "_":
                    self.git(repo, "config", key, value)
            os.utime(os.path.join(repo, b"tracked.txt"), (1_000_000_000, 1_000_000_000))
            expected += self.line(b"v1.0-2-g" + self.git(repo, "rev-parse", "--short",
                                                          "HEAD").encode(), repo)
        for name in os.listdir(self.markers):
            os.remove(os.path.join(self.markers, name))
        status, out, err = self.run_verstamp(["-j", "1", "--dirty", self.root])
        self.assertEqual(self.ran(), [])
        self.assertEqual((status, sorted(out.splitlines())), (0, sorted(expected.splitlines())),
                         err)

    @NATIVE_GIT
    def test_hooks_of_a_submodule_never_run(self):
        # describe --dirty in the superproject runs git status in each
        # populated submodule: the switches reach it too.
        source = self.make_repo(os.path.join(self.tmp, "source").encode(), commits=1)
        with open(os.path.join(source, b"tracked.txt"), "w") as f:
            f.write("committed\n")
        self.git(source, "add", ".")
        self.commit(source, 2, record=False)
        outer = self.make_repo("outer", commits=2, tag="v1.0")
        self.git(outer, "-c", "protocol.file.allow=always", "submodule", "add", "-q",
                 source.decode(), "sub")
        self.commit(outer, 3, record=False)
        submodule = os.path.join(outer, b"sub")
        git_dir = self.git(submodule, "rev-parse", "--absolute-git-dir").encode()
        self.git(submodule, "config", "core.fsmonitor", self.plant(outer, "fsmonitor"))
        self.hook(submodule, os.path.join(git_dir, b"hooks"))
        os.utime(os.path.join(submodule, b"tracked.txt"), (1_000_000_000, 1_000_000_000))
        status, out, err = self.run_verstamp(["-j", "1", "--dirty", self.root])
        self.assertEqual(self.ran(), [])
        self.assertEqual(status, 0, err)
        self.assertIn(self.line(self.described(outer, "--dirty"), outer), out)

    def hook(self, repo, directory):
        """A post-index-change hook in `directory` of `repo`; {"_": that
        directory's absolute path}."""
        hooks = os.path.join(repo, directory)
        os.makedirs(hooks, exist_ok=True)
        marker = os.path.join(self.markers, "post-index-change-" + os.path.basename(repo).decode())
        self.write_script(os.path.join(hooks, b"post-index-change"),
                          f'#!/bin/sh\necho ran >> "{marker}"\n')
        return {"_": hooks.decode()}

    @NATIVE_GIT
    def test_a_filter_of_the_repository_own_is_refused_with_dirty(self):
        include = self.path("included.gitconfig")
        cases = [
            # name, settings, the setting named
            ("clean", {"filter.evil.clean": "clean"}, "filter.evil.clean"),
            ("process", {"filter.evil.process": "process"}, "filter.evil.process"),
            ("included", {"include.path": include.decode()}, "filter.evil.clean"),
            ("capitals", {"FILTER.evil.CLEAN": "capitals"}, "filter.evil.clean"),
            # The configuration of the git directory that commondir names.
            ("common", {}, "filter.evil.clean"),
        ]
        with open(include, "w") as f:
            f.write(f'[filter "evil"]\n\tclean = {self.path("included-clean.sh").decode()}\n')
        self.write_script(self.path("included-clean.sh"),
                          f'#!/bin/sh\necho ran >> "{self.markers}/included"\ncat\n')
        repos = {}
        for name, settings, _ in cases:
            repo = self.tagged_with_tracked_file(name, attributes="* filter=evil\n")
            for key, program in settings.items():
                value = (program if key == "include.path"
                         else self.plant(repo, program, passes_input=True))
                self.git(repo, "config", key, value)
            if name == "common":
                common = os.path.join(self.tmp.encode(), b"common.git")
                shutil.copytree(os.path.join(repo, b".git"), common)
                self.git(repo, "config", "--file", os.path.join(common, b"config").decode(),
                         "filter.evil.clean", self.plant(repo, "common", passes_input=True))
                with open(os.path.join(repo, b".git", b"commondir"), "wb") as f:
                    f.write(common + b"\n")
            os.utime(os.path.join(repo, b"tracked.txt"), (1_000_000_000, 1_000_000_000))
            repos[name] = repo
        for name in os.listdir(self.markers):
            os.remove(os.path.join(self.markers, name))
        status, out, err = self.run_verstamp(["-j", "1", "--dirty", "--strict", self.root])
        self.assertEqual(self.ran(), [])
        self.assertEqual(status, 1, err)
        for name, _, setting in cases:
            with self.subTest(name):
                repo = repos[name]
                self.assertIn(self.line(b"git ERROR", repo), out)
                self.assertIn(b"verstamp: git is not run with --dirty in " + repo +
                              b": its own configuration sets " + setting.encode() +
                              b", a program git would run\n", err)
                self.assertNoHeaders(repo)
        # Without --dirty git refreshes nothing and runs no filter.
        out = self.stamp("-j", "1", self.root)
        self.assertEqual(self.ran(), [])
        for repo in repos.values():
            self.assertIn(self.line(self.described(repo), repo), out)

    def filtered(self, path, planted_in):
        """A repository at `path` whose tracked file its attributes give the
        filter "evil", committed, and whose time then differs from the index;
        its own configuration sets that filter's clean program, planted in
        `planted_in`."""
        repo = self.tagged_with_tracked_file(path, attributes="* filter=evil\n")
        self.git(repo, "config", "filter.evil.clean",
                 self.plant(planted_in, os.path.basename(repo).decode(), passes_input=True))
        return repo

    def gitlink(self, superproject, name):
        """Records the repository `name` inside `superproject` as a gitlink,
        without .gitmodules, as `git add` does for a repository of its own."""
        self.git(superproject, "add", name)
        self.commit(superproject, 9, record=False)

    @NATIVE_GIT
    def test_a_filter_of_a_populated_submodule_is_refused_with_dirty(self):
        # describe --dirty in a superproject runs git status in each
        # populated submodule, which refreshes that submodule's index with
        # its own filters, and so on in the submodules it has.
        def absorbed(outer):
            source = self.path(b"..", b"source-" + os.path.basename(outer))
            self.tagged_with_tracked_file(source, attributes="* filter=evil\n")
            self.git(outer, "-c", "protocol.file.allow=always", "submodule", "add", "-q",
                     source.decode(), "sub")
            self.commit(outer, 3, record=False)
            submodule = os.path.join(outer, b"sub")
            git_dir = self.git(submodule, "rev-parse", "--absolute-git-dir")
            self.assertTrue(git_dir.endswith("/.git/modules/sub"), git_dir)
            self.git(submodule, "config", "filter.evil.clean",
                     self.plant(outer, "absorbed", passes_input=True))
            os.utime(os.path.join(submodule, b"tracked.txt"), (1_000_000_000, 1_000_000_000))

        def embedded(outer):
            self.filtered(os.path.join(outer, b"sub"), outer)
            self.gitlink(outer, "sub")

        def nested(outer):
            sub = self.make_repo(os.path.join(outer, b"lib"), commits=1)
            self.filtered(os.path.join(sub, b"inner"), outer)
            self.gitlink(sub, "inner")
            self.gitlink(outer, "lib")
            os.utime(os.path.join(sub, b"inner", b"tracked.txt"), (1_000_000_000, 1_000_000_000))

        def split(outer):
            # The gitlink then stands in the shared index, beside the index.
            embedded(outer)
            self.git(outer, "update-index", "--split-index")
            self.assertTrue(any(name.startswith(b"sharedindex.")
                                for name in os.listdir(os.path.join(outer, b".git"))))

        cases = [
            # name, how its submodule is made, the submodule named
            ("absorbed", absorbed, "sub"),
            ("embedded", embedded, "sub"),
            ("split index", split, "sub"),
            ("nested", nested, "lib/inner"),
        ]
        repos = {}
        for name, make, _ in cases:
            repos[name] = self.make_repo(name, commits=2, tag="v1.0")
            make(repos[name])
        # A superproject with an ordinary submodule is described as git does.
        ordinary = self.make_repo("ordinary", commits=2, tag="v1.0")
        self.tagged_with_tracked_file(os.path.join(ordinary, b"sub"))
        self.gitlink(ordinary, "sub")
        os.utime(os.path.join(ordinary, b"sub", b"tracked.txt"), (1_000_000_000, 1_000_000_000))
        expected = self.line(self.described(ordinary, "--dirty"), ordinary)
        for name in os.listdir(self.markers):
            os.remove(os.path.join(self.markers, name))
        status, out, err = self.run_verstamp(["-j", "1", "--dirty", "--strict", self.root])
        self.assertEqual(self.ran(), [])
        self.assertEqual(status, 1, err)
        for name, _, submodule in cases:
            with self.subTest(name):
                repo = repos[name]
                self.assertIn(self.line(b"git ERROR", repo), out)
                self.assertIn(b"verstamp: git is not run with --dirty in " + repo +
                              b": the own configuration of its submodule " + submodule.encode() +
                              b" sets filter.evil.clean, a program git would run\n", err)
                self.assertNoHeaders(repo)
        self.assertIn(expected, out)

    @NATIVE_GIT
    def test_a_filter_of_the_user_own_configuration_still_runs(self):
        # The suite's HOME is the user's: its .gitconfig is theirs.
        marker = os.path.join(self.markers, "user-filter")
        filter_program = os.path.join(self.home, "user-filter.sh")
        self.write_script(filter_program, f'#!/bin/sh\necho ran >> "{marker}"\ncat\n')
        with open(os.path.join(self.home, ".gitconfig"), "w") as f:
            f.write(f'[filter "user"]\n\tclean = {filter_program}\n')
        repo = self.tagged_with_tracked_file("app", attributes="* filter=user\n")
        os.remove(marker)
        out = self.stamp("--dirty", self.root)
        self.assertEqual(self.ran(), ["user-filter"])
        self.assertEqual(out, self.line(self.described(repo, "--dirty"), repo))
        self.assertFalse(out.startswith(b"git ERROR"))

    def partial_clone(self, name, url, config):
        """A tagged repository set up as a partial clone of `url`, with one
        commit of its history (the tag's child) removed."""
        repo = self.make_repo(name, commits=4, tag="v2.0")
        settings = {"core.repositoryformatversion": "1", "extensions.partialClone": "origin",
                    "remote.origin.url": url, "remote.origin.promisor": "true",
                    "remote.origin.fetch": "+refs/heads/*:refs/remotes/origin/*", **config}
        for key, value in settings.items():
            self.git(repo, "config", key, value)
        middle = self.git(repo, "rev-parse", "HEAD~2")
        os.remove(os.path.join(repo, b".git", b"objects", middle[:2].encode(),
                               middle[2:].encode()))
        return repo

    @NATIVE_GIT
    def test_a_partial_clone_never_fetches(self):
        listener = socket.socket()
        listener.bind(("127.0.0.1", 0))
        listener.listen(8)
        listener.setblocking(False)
        self.addCleanup(listener.close)
        port = listener.getsockname()[1]
        repos = []
        for name, url, config in (
                ("ssh", "ssh://example.invalid/repo.git", {"core.sshCommand": "ssh"}),
                ("ext", "ext::{ext} %S", {"protocol.ext.allow": "always"}),
                ("http", f"http://127.0.0.1:{port}/repo.git", {})):
            repo = self.path(name)
            os.makedirs(repo)
            url = url.replace("{ext}", self.plant(repo, "ext"))
            planted = {key: self.plant(repo, value) if key != "protocol.ext.allow" else value
                       for key, value in config.items()}
            repos.append(self.partial_clone(name, url, planted))
        for options in ([], ["--commit-time"], ["--dirty"]):
            with self.subTest(options=options):
                self.run_verstamp(["-j", "1", "--git-timeout", "5", *options, self.root])
                self.assertEqual(self.ran(), [])
                with self.assertRaises(BlockingIOError):
                    listener.accept()
        # A missing HEAD commit sends log -1 there too.
        for repo in repos:
            head = self.git(repo, "rev-parse", "HEAD")
            os.remove(os.path.join(repo, b".git", b"objects", head[:2].encode(),
                                   head[2:].encode()))
        self.run_verstamp(["-j", "1", "--git-timeout", "5", "--commit-time", self.root])
        self.assertEqual(self.ran(), [])
        with self.assertRaises(BlockingIOError):
            listener.accept()


if __name__ == "__main__":
    unittest.main()
