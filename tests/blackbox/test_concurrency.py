"""Many repositories at once: the console, the headers and their times are
the same for every number of jobs, also when earlier repositories answer
last, with nested repositories, every kind of error and --include-root."""

import os
import resource
import subprocess
import unittest

from harness import ON_WINDOWS, StandInTree

# Answers like the suite's stand-in git (verstamp's leading -c switches
# passed over), after waiting what
# .git/<command>.sleep says (in milliseconds); rev-parse complains on its
# error output, naming its repository.
SLOW_GIT = r"""#!/bin/sh
while [ "$1" = -c ]; do shift 2; done
case "$1" in
  describe) answer=.git/describe ;;
  rev-parse) answer=.git/rev-parse ;;
  *) exit 2 ;;
esac
if [ -f "$answer.sleep" ]; then
  ms=$(cat "$answer.sleep")
  sleep "$((ms / 1000)).$(printf %03d $((ms % 1000)))"
fi
if [ -f "$answer.err" ]; then cat "$answer.err" >&2; fi
[ -f "$answer" ] || exit 128
cat "$answer"
exit "$(cat "$answer.status" 2>/dev/null || echo 0)"
"""


class SameForEveryJobCount(StandInTree):
    def setUp(self):
        super().setUp()
        if not ON_WINDOWS:
            self.write_script(self.git_program, SLOW_GIT)

    def answer(self, repo, command, **files):
        for suffix, content in files.items():
            name = command + ("" if suffix == "output" else "." + suffix)
            with open(os.path.join(repo, b".git", name.encode()), "wb") as f:
                f.write(content)

    def make_tree(self):
        """Repositories whose git answers slower the earlier the walk comes
        to them, nested ones among them, and one of each failure."""
        names = [f"repo{n:02d}" for n in range(12)]
        for name in names:
            self.fake_repo(name, describe=f"v1.{name[-2:]}-3-gabc{name[-2:]}00\n".encode())
        self.fake_repo("repo03", "nested", describe=b"v9-1-g9999999\n")
        self.fake_repo("repo05", "sub", "deeper", describe=b"v8-1-g8888888\n")
        # No tag and no commit: describe fails, rev-parse complains.
        no_tag = b"fatal: No names found, cannot describe anything.\n"
        self.answer(self.path("repo07"), "describe", output=b"", status=b"128", err=no_tag)
        self.answer(self.path("repo07"), "rev-parse", output=b"HEAD\n", status=b"128",
                    err=b"fatal: ambiguous argument 'HEAD' in repo07\n")
        # No tag: the hash stands in, after a complaint.
        self.answer(self.path("repo08"), "describe", output=b"", status=b"128", err=no_tag)
        self.answer(self.path("repo08"), "rev-parse", output=b"0123456789abcdef\n",
                    err=b"warning from repo08\n")
        # A git that hangs.
        self.answer(self.path("repo09"), "describe", sleep=b"8000")
        # The project's own header, and a read-only one.
        with open(self.path("repo10", "version.h"), "wb") as f:
            f.write(b"#pragma once\n")
        read_only = self.path("repo11", "version_mb.h")
        with open(read_only, "wb") as f:
            f.write(b"#define mb_ver_str \"old\"\r\n")
        os.chmod(read_only, 0o444)
        # The root itself is a repository too.
        os.makedirs(os.path.join(self.root, ".git"), exist_ok=True)
        self.answer(self.path(), "describe", output=b"v7-0-g7777777\n")
        # Earlier in the walk, slower to answer.
        order = [name for name in self.listing(self.root) if name in names]
        for position, name in enumerate(order):
            if name != "repo09":
                delay = 40 * (len(order) - position)
                self.answer(self.path(name), "describe", sleep=str(delay).encode())

    def snapshot(self, jobs):
        status, out, err = self.run_verstamp(
            ["-j", jobs, "--git-timeout", "2", "--include-root", self.root], env=self.env,
            unprivileged=True)
        files = {}
        for directory, _, names in os.walk(self.root):
            for name in names:
                if name in ("version.h", "version_mb.h"):
                    path = os.path.join(directory, name)
                    info = os.stat(path)
                    # Wine takes a directory's last-write time for its
                    # creation time, and every run's renames move it: there
                    # the times differ from run to run, whatever the jobs.
                    mtime = None if ON_WINDOWS else info.st_mtime_ns
                    files[os.path.relpath(path, self.root)] = (self.read(path), mtime, info.st_mode)
        return status, out, err, files

    def test_console_headers_and_times_do_not_depend_on_the_jobs(self):
        self.make_tree()
        one = self.snapshot("1")
        # What a single job shows, to know the comparison is about something.
        status, out, err, files = one
        self.assertEqual(status, 0, err)
        self.assertEqual(out.count(b"\t"), 15, out)
        self.assertIn(b"v9-1-g9999999\t" + self.shown(self.path("repo03", "nested")), out)
        self.assertLess(out.index(b"repo03/nested"), out.index(b"repo03\r"))
        self.assertIn(b"git ERROR\t" + self.shown(self.path("repo09")), out)
        self.assertIn(b"foreign version.h ERROR", out)
        self.assertIn(b"create version_mb.h ERROR", out)
        self.assertTrue(out.endswith(b"v7-0-g7777777\t" + self.shown(self.root.encode()) +
                                     out[-3 if ON_WINDOWS else -2:]))
        self.assertLess(err.index(b"in repo07"), err.index(b"warning from repo08"))
        # Both files of the 13 repositories with a version (the foreign and
        # the read-only one in their place); none of the two without.
        self.assertEqual(len(files), 2 * 13)
        for jobs in ("8", "16"):
            with self.subTest(jobs=jobs):
                self.assertEqual(self.snapshot(jobs), one)


class TwoRunsAtOnce(StandInTree):
    """A Debug and a Release build of the same sources stamp the same tree at
    once, with --rebuild-on-change, just after the tag moved: no header may
    end up with the new version and its old time."""

    def test_no_header_keeps_its_old_time_with_a_new_version(self):
        old_ns = 1_600_000_000 * 10**9
        repos = [self.fake_repo(f"r{n:03d}", describe=b"v1-0-g1111111\n") for n in range(150)]
        self.stamp("--rebuild-on-change", self.root, env=self.env)
        rounds = 3 if ON_WINDOWS else 12
        for round_number in range(rounds):
            version = f"v{round_number + 2}-0-g{round_number + 2:07d}".encode()
            for repo in repos:
                with open(os.path.join(repo, b".git", b"describe"), "wb") as f:
                    f.write(version + b"\n")
                for name in (b"version.h", b"version_mb.h"):
                    os.utime(os.path.join(repo, name), ns=(old_ns, old_ns))
            command, env = self.verstamp_command(["--rebuild-on-change", self.root], self.env)
            runs = [subprocess.Popen(command, env=env, cwd=self.tmp, stdin=subprocess.DEVNULL,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                    for _ in range(2)]
            for run in runs:
                _, err = run.communicate(timeout=120)
                self.assertEqual(run.returncode, 0, err)
            stale = []
            for repo in repos:
                for name in (b"version.h", b"version_mb.h"):
                    path = os.path.join(repo, name)
                    text = self.read(path)
                    if name == b"version.h":
                        text = text.decode("utf-16-le").encode()
                    self.assertIn(version, text, path)
                    if os.stat(path).st_mtime_ns == old_ns:
                        stale.append(path)
            self.assertEqual(stale, [], f"round {round_number}")


@unittest.skipIf(ON_WINDOWS, "POSIX descriptor limits")
@unittest.skipIf(os.environ.get("VERSTAMP_SANITIZED"),
                 "the sanitizers' own checks need descriptors (they test memory through a pipe)")
class DeepTreesFewDescriptors(StandInTree):
    """Every walking thread holds a descriptor for each directory on its way
    down: several threads deep in a tree must not take what a walk on one
    thread would need. At 400 descriptors four threads walk, and four
    branches a hundred deep would need all of them."""

    def test_deep_branches_are_walked_as_with_one_job(self):
        for branch in range(4):
            parts = [f"b{branch}"]
            for level in range(100):
                parts.append(f"c{level}")
                if level >= 92:
                    self.fake_repo(*parts, describe=f"v{branch}.{level}-1-gabcdef0\n".encode())

        def run(jobs):
            return subprocess.run(
                [self.verstamp_path(), "-j", jobs, self.root], env=self.run_env(self.env),
                stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120,
                preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_NOFILE, (400, 400)))

        one = run("1")
        self.assertEqual((one.returncode, one.stderr), (0, b""))
        self.assertEqual(one.stdout.count(b"\n"), 4 * 8)
        for jobs in ("4", "8", "16"):
            for _ in range(3):
                with self.subTest(jobs=jobs):
                    many = run(jobs)
                    self.assertEqual((many.returncode, many.stdout, many.stderr),
                                     (0, one.stdout, b""))


@unittest.skipIf(ON_WINDOWS, "POSIX descriptor limits")
@unittest.skipIf(os.environ.get("VERSTAMP_SANITIZED"),
                 "the sanitizers' own checks need descriptors (they test memory through a pipe)")
class NestedChainFewDescriptors(StandInTree):
    """300 repositories each inside the one before, with descriptors for
    little more than the way down: the running gits (pipes), the header
    files and the walk take them from each other, and what is stamped must
    not depend on which got there first. With many jobs the gits of the
    outermost repositories are slow, so that they still run while the walk
    is deep down."""

    DEPTH = 300
    # No more than a describe that answers: it runs 300 times.
    GIT = "#!/bin/sh\n[ -n \"$SLOW\" ] && [ -f .git/slow ] && sleep 0.05\nexec cat .git/describe\n"

    def test_a_chain_of_repositories_is_stamped_as_with_one_job(self):
        self.write_script(self.git_program, self.GIT)
        parts = []
        for level in range(self.DEPTH):
            parts.append("r")
            repo = self.fake_repo(*parts, describe=f"v1.{level}-1-gabcdef0\n".encode())
            if level < 32:
                open(os.path.join(repo, b".git", b"slow"), "wb").close()

        def run(jobs, descriptors, slow):
            return subprocess.run(
                [self.verstamp_path(), "--strict", "-j", jobs, self.root],
                env=self.run_env({**self.env, "SLOW": slow}), stdout=subprocess.PIPE,
                stderr=subprocess.PIPE, timeout=120, preexec_fn=lambda: resource.setrlimit(
                    resource.RLIMIT_NOFILE, (descriptors, descriptors)))

        # One job stamps everything with 10 to spare, and so with more.
        one = run("1", self.DEPTH + 10, "")
        self.assertEqual((one.returncode, one.stderr), (0, b""))
        self.assertEqual(one.stdout.count(b"\t"), self.DEPTH)
        self.assertNotIn(b"ERROR", one.stdout)
        for spare in (10, 30):
            for attempt in range(5):
                with self.subTest(spare=spare, attempt=attempt):
                    many = run("16", self.DEPTH + spare, "1")
                    # Compared whole, without a diff of 100 kB on failure.
                    self.assertTrue((many.returncode, many.stdout, many.stderr) ==
                                    (0, one.stdout, b""),
                                    (many.returncode, many.stdout.count(b"ERROR"),
                                     many.stdout.count(b"\t"), many.stderr[-200:]))


if __name__ == "__main__":
    unittest.main()
