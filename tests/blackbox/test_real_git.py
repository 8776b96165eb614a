"""The Windows build against a real Windows git.exe under Wine, on
repositories Linux git made: the ceiling, .git files, packed references and
ownership checks as git itself applies them, which the stand-in cannot show.
Each call costs Wine about half a second, so the cases share one tree and
few runs. The git is VERSTAMP_WINDOWS_GIT; without it the suite is skipped."""

import os
import shutil
import subprocess
import unittest

from harness import EOL, ON_WINDOWS, REAL_GIT, STAND_IN_GIT, Tree, windows_path

WINDOWS_GIT = os.environ.get("VERSTAMP_WINDOWS_GIT")
NOT_A_REPOSITORY = b"fatal: not a git repository (or any of the parent directories): .git\n"


WINDOWS_GIT_ONLY = (
    unittest.skipUnless(ON_WINDOWS, "Windows build only: runs a Windows git under Wine"),
    unittest.skipUnless(WINDOWS_GIT, "VERSTAMP_WINDOWS_GIT is not set: no real Windows git.exe "
                        "to run the real-git suite with"))


def windows_git_only(case):
    for skip in WINDOWS_GIT_ONLY:
        case = skip(case)
    return case


class WindowsGitTree(Tree):
    """A tree whose runs find the real Windows git on their search path."""

    def setUp(self):
        super().setUp()
        # git reads its own name: it must be git.exe, in a folder of its own
        # on the search path.
        self.git_bin = os.path.join(self.tmp, "windows-git")
        os.mkdir(self.git_bin)
        shutil.copy(WINDOWS_GIT, os.path.join(self.git_bin, "git.exe"))

    def run_merged(self, args):
        """Runs the executable with standard error on the same pipe as
        standard output, so that what precedes a line shows; returns
        (status, bytes)."""
        command, env = self.verstamp_command(args)
        result = subprocess.run(command, env=env, cwd=self.tmp, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
        return result.returncode, result.stdout

    def linux_git_version(self, repo):
        """What Linux git says of `repo`: the version the line must show."""
        described = subprocess.run([REAL_GIT, "describe", "--tags", "--long"], cwd=repo,
                                   env=self.git_env, stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL)
        if described.returncode == 0:
            return described.stdout.strip()
        return self.git(repo, "rev-parse", "HEAD")[:7].encode()


@windows_git_only
class RealWindowsGit(WindowsGitTree):
    def headers_of(self, repos):
        return {repo: (self.read(os.path.join(repo, b"version.h")),
                       self.read(os.path.join(repo, b"version_mb.h"))) for repo in repos}

    def test_repositories_linux_git_made(self):
        # The whole tree lies in a tagged repository, the root itself, which
        # is not stamped: a repository below that git does not take for one
        # must not get its version.
        self.make_repo(commits=2, tag="enclosing")
        outer = self.make_repo("outer", commits=6, tag="v1.2")
        inner = self.make_repo("outer", "inner", commits=3, tag="inner-v1")
        untagged = self.make_repo("untagged", commits=1)
        packed = self.make_repo("packed", commits=5, tag="v4.0", tag_after=2)
        self.git(packed, "pack-refs", "--all")
        self.assertFalse(os.path.exists(os.path.join(packed, b".git", b"refs", b"tags", b"v4.0")))
        # A linked work tree: its .git file holds the absolute POSIX path of
        # its git directory, and its HEAD is a commit ahead of outer's.
        linked = self.path("linked")
        self.git(outer, "worktree", "add", "-q", linked.decode())
        self.commit(linked, 7, record=False)
        # A submodule: its .git file holds a relative path into the root's
        # git directory.
        source = self.make_repo(os.path.join(self.tmp, "submodule-source").encode(),
                                commits=4, tag="sub-v3")
        self.git(self.root, "-c", "protocol.file.allow=always", "submodule", "add", "-q",
                 source.decode(), "sub")
        submodule = self.path("sub")
        self.assertTrue(os.path.isfile(os.path.join(submodule, b".git")))
        lone = self.path("inside", "lone")
        os.makedirs(os.path.join(lone, b".git"))

        versions = {repo: self.linux_git_version(repo)
                    for repo in (outer, inner, untagged, packed, linked, submodule)}
        # What each case is about, so that a version from the wrong
        # repository cannot pass.
        for repo, start in ((outer, b"v1.2-5-g"), (inner, b"inner-v1-2-g"), (packed, b"v4.0-3-g"),
                            (linked, b"v1.2-6-g"), (submodule, b"sub-v3-3-g")):
            self.assertTrue(versions[repo].startswith(start), versions[repo])
        self.assertRegex(versions[untagged], b"^[0-9a-f]{7}$")
        # Innermost first; describe's complaint about the untagged one is
        # discarded, rev-parse's about the lone .git comes just before its
        # line.
        lines = {"outer": self.line(versions[inner], inner) + self.line(versions[outer], outer),
                 "inside": NOT_A_REPOSITORY + self.line(b"git ERROR", lone)}
        for repo in (untagged, packed, linked, submodule):
            lines[os.path.basename(repo).decode()] = self.line(versions[repo], repo)
        expected = b"".join(lines[name] for name in self.listing(self.root) if name in lines)

        one_job = self.run_merged(["-j", "1", self.root])
        self.assertEqual(one_job, (0, expected))
        self.assertNoHeaders(lone)
        stamped = self.headers_of(versions)
        for repo, version in versions.items():
            with self.subTest(repo=repo):
                wide, narrow = stamped[repo]
                self.assertIn(f'#define ver_str_long _T("{version.decode()}")\r\n',
                              wide.decode("utf-16-le"))
                self.assertIn(b'#define mb_ver_str_long "' + version + b'"\r\n', narrow)
        with self.subTest(jobs=8):
            self.assertEqual(self.run_merged(["-j", "8", self.root]), one_job)
            self.assertEqual(self.headers_of(versions), stamped)
            self.assertNoHeaders(lone)

        # The ceiling comes from the directory itself, so a root typed with
        # a lower-case drive letter, which git would not honour, stops git
        # all the same.
        typed = b"z:" + self.path("inside")
        self.assertEqual(self.run_merged([typed]),
                         (0, NOT_A_REPOSITORY + b"git ERROR\t" + typed + b"/lone" + EOL))
        self.assertNoHeaders(lone)

    def test_dirty_and_match(self):
        # One run, few calls: a tagged tree with a modified tracked file, an
        # untagged one with a staged change, and a clean one whose nearest
        # tag is an rc- tag that --match passes over. A pattern with a blank
        # must reach git as one argument.
        options = ["--dirty", "--match", "v*", "--exclude", "no such tag"]
        git_options = ["--dirty", "--always", "--match=v*", "--exclude=no such tag"]
        repos = {}
        for name, tag, change in (("tagged", "v1.2", "edit"), ("untagged", None, "stage"),
                                  ("rc", "v2.0", None)):
            repo = self.make_repo(name, commits=2, tag=tag)
            with open(os.path.join(repo, b"tracked.txt"), "w") as f:
                f.write("committed\n")
            self.git(repo, "add", "tracked.txt")
            self.commit(repo, 3, record=False)
            if name == "rc":
                self.git(repo, "tag", "rc-2.1")
            if change:
                with open(os.path.join(repo, b"tracked.txt"), "w") as f:
                    f.write("edited\n")
            if change == "stage":
                self.git(repo, "add", "tracked.txt")
            repos[name] = repo
        short = {name: self.git(repo, "rev-parse", "--short", "HEAD").encode()
                 for name, repo in repos.items()}
        versions = {"tagged": b"v1.2-2-g" + short["tagged"] + b"-dirty",
                    "untagged": short["untagged"][:7] + b"-dirty",
                    "rc": b"v2.0-2-g" + short["rc"]}
        for name, repo in repos.items():
            # What Linux git says with the same options.
            linux = self.git(repo, "describe", "--tags", "--long", *git_options).encode()
            self.assertEqual(linux[:7], versions[name][:7], name)
        expected = b"".join(self.line(versions[name], repos[name])
                            for name in self.listing(self.root) if name in repos)
        self.assertEqual(self.run_merged([*options, self.root]), (0, expected))

    def test_where_git_cannot_start_it_is_not_run_and_the_reason_is_told(self):
        # All inside a tagged repository, so that a git that looked above a
        # repository would give its version. A plain path cannot hold a
        # device name or a name ending in a dot or a space, and Windows keeps
        # no current directory of more than 258 characters: verstamp says
        # so and does not start git. Shorter paths are git's to judge; this
        # git describes up to 246 characters and says why it cannot from
        # 247.
        self.make_repo(commits=2, tag="enclosing")
        device = b"is a device name on Windows"
        reasons = {"CON": b"the name 'CON' in its path " + device,
                   "aux.h": b"the name 'aux.h' in its path " + device,
                   "lib.": b"the name 'lib.' in its path ends in a dot or a space, which Windows "
                           b"drops from the path a program is started in"}
        prefix = len(windows_path(self.path("")))
        lengths = {length: "d" * (length - prefix) for length in (246, 247, 258, 259)}
        reasons[lengths[259]] = (b"its path is longer than the 258 characters Windows lets a "
                                 b"program start in")
        repos = {name: self.make_repo(name, commits=6, tag="v1.2") for name in reasons}
        repos.update({name: self.make_repo(name, commits=6, tag="v1.2")
                      for length, name in lengths.items() if length < 259})
        for length, name in lengths.items():
            self.assertEqual(len(windows_path(repos[name])), length)
        lines = {name: b"verstamp: git is not run in " + windows_path(repos[name]) + b": " +
                 reason + b"\r\n" + self.line(b"git ERROR", repos[name])
                 for name, reason in reasons.items()}
        lines[lengths[246]] = self.line(b"v1.2-5-gdf90fe7", repos[lengths[246]])
        lines[lengths[247]] = NOT_A_REPOSITORY + self.line(b"git ERROR", repos[lengths[247]])
        lines[lengths[258]] = (b"fatal: Unable to read current working directory: No such file or "
                               b"directory\n" + self.line(b"git ERROR", repos[lengths[258]]))
        expected = b"".join(lines[name] for name in self.listing(self.root) if name in lines)
        self.assertEqual(self.run_merged(["-j", "1", self.root]), (0, expected))
        for name, repo in repos.items():
            if name != lengths[246]:
                self.assertNoHeaders(repo)

    @unittest.skipUnless(hasattr(os, "geteuid") and os.geteuid() == 0,
                         "only root can give the repository's files to another user")
    def test_a_repository_owned_by_another_user_is_refused_by_git(self):
        foreign = self.make_repo("foreign", commits=6, tag="v1.2")
        for directory, _, files in os.walk(foreign):
            for name in [directory, *(os.path.join(directory, f) for f in files)]:
                os.chown(name, 65534, 65534)
        # Writable by anyone: no header is written because git refused, not
        # because the directory was closed.
        os.chmod(foreign, 0o777)
        status, merged = self.run_merged(None)
        line = self.line(b"git ERROR", foreign)
        self.assertEqual(status, 0, merged)
        self.assertTrue(merged.endswith(line), merged)
        complaint = merged[:-len(line)]
        self.assertTrue(complaint.startswith(b"fatal: detected dubious ownership in repository at '"
                                             + windows_path(foreign) + b"'\n"), complaint)
        self.assertNoHeaders(foreign)

    def test_only_no_tag_lets_the_hash_stand_in(self):
        broken = self.make_repo("broken", commits=4, tag="v1.0")
        middle = self.git(broken, "rev-parse", "HEAD~2")
        os.remove(os.path.join(broken, b".git", b"objects", middle[:2].encode(),
                               middle[2:].encode()))
        untagged = self.make_repo("untagged", commits=2)
        status, merged = self.run_merged(["-j", "1", "--strict", self.root])
        self.assertEqual(status, 1, merged)
        hash_line = self.line(self.git(untagged, "rev-parse", "HEAD")[:7].encode(), untagged)
        error_line = self.line(b"git ERROR", broken)
        complaint = f"error: Could not read {middle}\n".encode()
        # git's words just before the line they belong to; none for the
        # untagged repository.
        expected = {"broken": complaint, "untagged": b""}
        at = 0
        for name in self.listing(self.root):
            line = error_line if name == "broken" else hash_line
            found = merged.index(line, at)
            self.assertIn(expected[name], merged[at:found])
            if not expected[name]:
                self.assertEqual(merged[at:found], b"", name)
            at = found + len(line)
        self.assertNoHeaders(broken)

    def test_no_commit_yet_and_a_shallow_clone_past_its_tag_are_told(self):
        empty = self.path("empty")
        os.makedirs(empty)
        self.git(empty, "init", "-q", "-b", "main")
        origin = self.make_repo("origin", commits=3, tag="v1.0")
        shallow = self.path("shallow")
        self.git(self.root, "clone", "-q", "--depth", "1", "file://" + origin.decode(), "shallow")
        status, merged = self.run_merged(["-j", "1", "--strict", self.root])
        self.assertEqual(status, 1, merged)
        told = {
            empty: (b"git ERROR", b": no commit yet"),
            shallow: (self.git(shallow, "rev-parse", "HEAD")[:7].encode(),
                      b": a shallow clone whose history reaches no tag"),
        }
        for repo, (version, note) in told.items():
            line = self.line(version, repo)
            before = merged[:merged.index(line)]
            said = before[before.rindex(b"verstamp: "):]
            self.assertTrue(said.startswith(b"verstamp: " + self.shown(repo) + note), merged)
        self.assertIn(self.line(self.linux_git_version(origin), origin), merged)

    def test_commit_time_as_the_real_git_gives_it(self):
        # Commit 6 of the fixture is 2024-01-06 10:00 UTC, already 7 January
        # in the zone the run is given.
        repo = self.make_repo("app", commits=6, tag="v1.2")
        broken = self.make_repo("broken", commits=2)
        commit = self.git(broken, "rev-parse", "HEAD")
        os.remove(os.path.join(broken, b".git", b"objects", commit[:2].encode(),
                               commit[2:].encode()))
        status, out, err = self.run_verstamp(["--commit-time", self.root],
                                             tz="Pacific/Kiritimati")
        self.assertEqual(status, 0, err)
        self.assertIn(b"v1.2-5-gdf90fe7\t", out)
        wide = self.read(os.path.join(repo, b"version.h")).decode("utf-16-le")
        self.assertIn('#define BUILD_DATE _T("2024-01-06")\r\n#define BUILD_TIME_T 1704535200\r\n',
                      wide)
        self.assertIn(b"verstamp: " + windows_path(broken) +
                      b": HEAD's commit time cannot be read; the clock is used", err)
        # The fixed clock, read in that zone.
        self.assertIn('#define BUILD_DATE _T("2025-03-20")\r\n',
                      self.read(os.path.join(broken, b"version.h")).decode("utf-16-le"))

    def test_a_git_entry_in_any_case(self):
        # The file system finds ".git" as ".GIT" or ".Git", and so does git:
        # each is a repository, stamped with its own version.
        repos = {name: self.make_repo(name, commits=commits, tag=f"{name}-v1")
                 for name, commits in (("upper", 3), ("mixed", 4))}
        versions = {name: self.linux_git_version(repo) for name, repo in repos.items()}
        for name, entry in (("upper", b".GIT"), ("mixed", b".Git")):
            os.rename(os.path.join(repos[name], b".git"), os.path.join(repos[name], entry))
        expected = b"".join(self.line(versions[name], repos[name])
                            for name in self.listing(self.root) if name in repos)
        self.assertEqual(self.run_merged(None), (0, expected))
        for name, repo in repos.items():
            self.assertIn(b'#define mb_ver_str_long "' + versions[name] + b'"\r\n',
                          self.read(os.path.join(repo, b"version_mb.h")))


@windows_git_only
class RepositoryOwnPrograms(WindowsGitTree):
    """What a repository's own configuration names never runs; what the
    user's own names still does. Each planted program is a copy of the
    stand-in git.exe, which logs every start to STAND_IN_LOG."""

    def setUp(self):
        super().setUp()
        self.log = os.path.join(self.tmp, "started.log")
        self.env = {"STAND_IN_LOG": windows_path(self.log).decode()}

    def plant(self, directory, name):
        """A program that logs its start, in `directory`; its Windows path
        with forward slashes, which git starts without a shell."""
        os.makedirs(directory, exist_ok=True)
        path = os.path.join(directory, name.encode())
        shutil.copy(STAND_IN_GIT, path)
        return windows_path(path).decode()

    def started(self):
        """The programs that were started, by file name."""
        if not os.path.exists(self.log):
            return []
        with open(self.log, encoding="utf-8") as f:
            return sorted({line.rsplit("|", 1)[1].replace("\\", "/").rsplit("/", 1)[1]
                           for line in f.read().splitlines()})

    def touch(self, repo):
        os.utime(os.path.join(repo, b"tracked.txt"), (1_000_000_000, 1_000_000_000))

    def test_programs_of_the_repository_never_run(self):
        fsmonitor = self.make_repo_with_tracked_file("fsmonitor")
        self.git(fsmonitor, "config", "core.fsmonitor", self.plant(fsmonitor, "fsmonitor.exe"))
        hook = self.make_repo_with_tracked_file("hook")
        self.plant(os.path.join(hook, b".git", b"hooks"), "post-index-change.exe")
        # git 2.55 also runs hooks its configuration names for an event.
        named = self.make_repo_with_tracked_file("named-hook")
        self.git(named, "config", "hook.planted.command", self.plant(named, "named-hook.exe"))
        self.git(named, "config", "hook.planted.event", "post-index-change")
        own = self.make_repo_with_tracked_file("own-filter", attributes="* filter=evil\n")
        self.git(own, "config", "filter.evil.clean", self.plant(own, "clean.exe"))
        # The user's own filter: their global configuration.
        users = self.make_repo_with_tracked_file("user-filter", attributes="* filter=user\n")
        global_config = os.path.join(self.tmp, "global.gitconfig")
        with open(global_config, "w") as f:
            f.write(f'[filter "user"]\n\tclean = {self.plant(self.tmp.encode(), "user.exe")}\n')
        # Superprojects: describe --dirty runs git status in each populated
        # submodule, with the submodule's own filter; one submodule names one.
        superprojects = {}
        for name, attributes in (("filtered-sub", "* filter=evil\n"), ("ordinary-sub", None)):
            source = self.make_repo_with_tracked_file(os.path.join(self.tmp, name).encode(),
                                                      attributes=attributes)
            outer = self.make_repo(name, commits=2, tag="v1.0")
            self.git(outer, "-c", "protocol.file.allow=always", "submodule", "add", "-q",
                     source.decode(), "sub")
            self.commit(outer, 3, record=False)
            self.touch(os.path.join(outer, b"sub"))
            superprojects[name] = outer
        self.git(os.path.join(superprojects["filtered-sub"], b"sub"), "config", "filter.evil.clean",
                 self.plant(superprojects["filtered-sub"], "sub-clean.exe"))
        ordinary = superprojects["ordinary-sub"]
        partial = self.make_repo("partial", commits=4, tag="v2.0")
        for key, value in (("core.repositoryformatversion", "1"),
                           ("extensions.partialClone", "origin"),
                           ("remote.origin.url", "ssh://example.invalid/repo.git"),
                           ("remote.origin.promisor", "true"),
                           ("remote.origin.fetch", "+refs/heads/*:refs/remotes/origin/*"),
                           ("core.sshCommand", self.plant(partial, "ssh.exe"))):
            self.git(partial, "config", key, value)
        middle = self.git(partial, "rev-parse", "HEAD~2")
        os.remove(os.path.join(partial, b".git", b"objects", middle[:2].encode(),
                               middle[2:].encode()))
        for repo in (fsmonitor, hook, named, own, users):
            self.touch(repo)
        versions = {repo: b"v1.0-2-g" + self.git(repo, "rev-parse", "--short", "HEAD").encode()
                    for repo in (fsmonitor, hook, named, users)}
        versions[ordinary] = self.git(ordinary, "describe", "--tags", "--long",
                                      "--dirty").encode()

        status, out, err = self.run_verstamp(
            ["-j", "1", "--dirty", self.root],
            env={**self.env, "GIT_CONFIG_GLOBAL": windows_path(global_config).decode()})
        self.assertEqual(self.started(), ["user.exe"], err)
        for repo, version in versions.items():
            self.assertIn(self.line(version, repo), out)
        self.assertIn(self.line(b"git ERROR", own), out)
        self.assertIn(b"verstamp: git is not run with --dirty in " + windows_path(own) +
                      b": its own configuration sets filter.evil.clean, a program git would run",
                      err)
        self.assertNoHeaders(own)
        filtered = superprojects["filtered-sub"]
        self.assertIn(self.line(b"git ERROR", filtered), out)
        self.assertIn(b"verstamp: git is not run with --dirty in " + windows_path(filtered) +
                      b": the own configuration of its submodule sub sets filter.evil.clean, "
                      b"a program git would run", err)
        self.assertNoHeaders(filtered)

        # Without --dirty, and with --commit-time where HEAD's commit is
        # gone too, the partial clone still fetches nothing.
        os.remove(self.log)
        head = self.git(partial, "rev-parse", "HEAD")
        os.remove(os.path.join(partial, b".git", b"objects", head[:2].encode(), head[2:].encode()))
        self.run_verstamp(["-j", "1", "--commit-time", "--include-root", self.path("partial")],
                          env=self.env)
        self.assertEqual(self.started(), [])


if __name__ == "__main__":
    unittest.main()
