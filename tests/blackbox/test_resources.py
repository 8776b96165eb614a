"""Resources that run short or are plentiful: few descriptors, endless git
output, wide directories, a full disk, a read-only file system, odd time
zones. Each run ends, reports, and leaves every header whole."""

import hashlib
import os
import resource
import shutil
import subprocess
import tempfile
import unittest

from harness import ON_WINDOWS, SETPRIV, StandInTree, Tree

VERSION = b"v1.2-5-gdf90fe7"
POSIX_ONLY = unittest.skipIf(ON_WINDOWS, "POSIX limits and mounts")


@POSIX_ONLY
@unittest.skipIf(os.environ.get("VERSTAMP_SANITIZED"),
                 "the sanitizers' own checks need descriptors (they test memory through a pipe)")
class FewDescriptors(Tree):
    def test_no_descriptor_left_for_git_is_reported_and_nothing_half_done(self):
        repo = self.make_repo("app", commits=6, tag="v1.2")
        for strict, status in (([], 0), (["--strict"], 1)):
            with self.subTest(strict=strict):
                result = subprocess.run(
                    [self.verstamp_path(), *strict, self.root], env=self.run_env({}),
                    stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60,
                    preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_NOFILE, (5, 5)))
                self.assertEqual(result.returncode, status, result.stderr)
                self.assertEqual(result.stdout, self.line(b"git_ERRORgit_ERRORgit ERROR", repo))
                self.assertIn(b"Too many open files", result.stderr)
                self.assertEqual(sorted(os.listdir(repo)), [b".git"])


@POSIX_ONLY
@unittest.skipUnless(os.geteuid() == 0 and SETPRIV, "needs root to run as a user of its own")
class FewProcesses(Tree):
    """RLIMIT_NPROC counts every thread and process of the real user, and
    every git is one more: with few, threads that cannot start must not end
    the run, and those that did must leave the gits room. Runs as a user no
    process runs as (root is not held to the limit), one for each test
    process, so that runs side by side do not count each other's."""

    USER = 50000 + os.getpid() % 10000

    def test_every_repository_is_stamped_as_with_one_job(self):
        repos = [self.make_repo(f"app{n:02d}", commits=2, tag=f"v1.{n}") for n in range(12)]
        repos.append(self.make_repo("app03", "nested", commits=1, tag="v9"))
        # No tag: describe fails, rev-parse is a second git.
        repos.append(self.make_repo("untagged", commits=1))
        # A copy the user may run wherever the build stands.
        verstamp = os.path.join(self.tmp, "verstamp")
        shutil.copy(self.verstamp_path(), verstamp)
        for directory, names, files in os.walk(self.tmp):
            for name in [*names, *files]:
                os.lchown(os.path.join(directory, name), self.USER, self.USER)
        os.chown(self.tmp, self.USER, self.USER)

        def run(jobs, processes=None):
            def limit():
                if processes is not None:
                    resource.setrlimit(resource.RLIMIT_NPROC, (processes, processes))
            return subprocess.run(
                [SETPRIV, f"--reuid={self.USER}", f"--regid={self.USER}", "--clear-groups",
                 verstamp, "--strict", "-j", jobs, self.root],
                env=self.run_env({}), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                timeout=120, preexec_fn=limit)

        unlimited = run("1")
        self.assertEqual((unlimited.returncode, unlimited.stderr), (0, b""))
        self.assertEqual(unlimited.stdout.count(b"\t"), len(repos))
        self.assertNotIn(b"ERROR", unlimited.stdout)
        # With the main thread, the interrupt's and eight walking threads,
        # those of -j 16 cannot all start at 20, start and leave no process
        # for a git at 26, and leave four at 30.
        for processes in (20, 26, 30):
            for jobs in ("1", "16"):
                with self.subTest(processes=processes, jobs=jobs):
                    result = run(jobs, processes)
                    self.assertEqual((result.returncode, result.stdout, result.stderr),
                                     (0, unlimited.stdout, b""))


@POSIX_ONLY
class EndlessOutput(StandInTree):
    def test_two_gigabytes_of_output_are_read_in_little_memory(self):
        self.write_script(self.git_program,
                          "#!/bin/sh\nyes v1.2-5-gdf90fe7 | head -c 2147483648\n")
        repo = self.fake_repo("app")
        # What is checked is memory, not time: a sanitizer build on a busy
        # machine may take longer than the default limit to read it all.
        run = subprocess.Popen([self.verstamp_path(), "--git-timeout", "900", self.root],
                               env=self.run_env(self.env), stdout=subprocess.PIPE)
        out = run.stdout.read()
        _, status, usage = os.wait4(run.pid, 0)
        run.stdout.close()
        self.assertEqual((status, out), (0, self.line(VERSION, repo)))
        # The first line is kept; the rest is read and dropped. (A sanitizer
        # build needs some tens of megabytes of its own.)
        self.assertLess(usage.ru_maxrss, 100 * 1024)


class WideDirectory(Tree):
    def test_a_repository_among_a_hundred_thousand_siblings(self):
        # In memory where the machine has a file system there: on a disk,
        # making and removing so many directories costs far more than the run.
        base = tempfile.mkdtemp(prefix="verstamp-wide-",
                                dir="/dev/shm" if os.path.isdir("/dev/shm") else self.tmp)
        self.addCleanup(shutil.rmtree, base, True)
        count = 20_000 if ON_WINDOWS else 100_000
        for number in range(count):
            os.mkdir(os.path.join(base, f"d{number}"))
        repo = self.make_repo(os.path.join(base, "d54321").encode(), commits=6, tag="v1.2")
        # Listing so many directories under Wine on a loaded machine takes
        # minutes; the limit is there for a hang, not for speed.
        self.assertEqual(self.stamp(base, timeout=600), self.line(VERSION, repo))


@POSIX_ONLY
@unittest.skipUnless(os.geteuid() == 0 and shutil.which("unshare"),
                     "needs root and unshare to mount a small file system")
class SmallFileSystems(Tree):
    # Runs verstamp on a copy of the tree on a tmpfs of its own, in a mount
    # namespace: $1 the tree, $2 what to do to the file system first, then
    # the command line. Prints the console, then every file's name and
    # contents.
    SCRIPT = r"""
set -e
tree=$1; prepare=$2; shift 2
mnt=$(mktemp -d)
mount -t tmpfs -o size=1m tmpfs "$mnt"
cp -a "$tree" "$mnt/root"
case $prepare in
  full) dd if=/dev/zero of="$mnt/fill" bs=4k 2>/dev/null || true ;;
  read-only) mount -o remount,ro "$mnt" ;;
esac
set +e
"$@" "$mnt/root" > "$mnt.out" 2>&1
echo "status $?"
sed "s|$mnt|MNT|g" "$mnt.out"
for f in "$mnt"/root/app/*; do echo "file $(basename "$f") $(sha256sum < "$f" | cut -c1-64)"; done
"""

    def run_on(self, prepare):
        result = subprocess.run(["unshare", "-m", "--propagation", "private", "sh", "-c",
                                 self.SCRIPT, "sh", self.root, prepare, self.verstamp_path()],
                                env=self.run_env({}), stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, timeout=120)
        self.assertEqual(result.returncode, 0, result.stderr)
        return [line.rstrip("\r") for line in result.stdout.decode().split("\n")]

    def setUp(self):
        super().setUp()
        self.repo = self.make_repo("app", commits=6, tag="v1.2")
        # An earlier run's header, kept whole when the new one cannot be written.
        old = '#define ver_str _T("old")\r\n'.encode("utf-16-le")
        with open(os.path.join(self.repo, b"version.h"), "wb") as f:
            f.write(old)
        self.old_header = "file version.h " + hashlib.sha256(old).hexdigest()

    def test_a_full_disk_keeps_the_old_header(self):
        lines = self.run_on("full")
        self.assertEqual(lines[:2], [
            "status 0", "v1.2-5-gdf90fe7write version.h ERRORwrite version_mb.h ERROR\tMNT/root/app"])
        # The old header whole, and no temporary file.
        self.assertEqual([line for line in lines if line.startswith("file ")], [self.old_header])

    def test_a_read_only_file_system_is_refused_untouched(self):
        lines = self.run_on("read-only")
        self.assertEqual(lines[:2], [
            "status 0",
            "v1.2-5-gdf90fe7create version.h ERRORcreate version_mb.h ERROR\tMNT/root/app"])
        self.assertEqual([line for line in lines if line.startswith("file ")], [self.old_header])


    # The same on a ramfs, which keeps no birth time: the headers get the
    # directory's modification time, run after run.
    # A copy of the tree ($1) on a ramfs of its own, at $mnt/root; the rest of
    # the arguments are the command line.
    ON_RAMFS = r"""
set -e
tree=$1; shift
mnt=$(mktemp -d)
mount -t ramfs ramfs "$mnt"
cp -a "$tree" "$mnt/root"
"""

    NO_BIRTH_TIME = ON_RAMFS + r"""
app="$mnt/root/app"
echo "directory $(stat -c %.9Y "$app")"
for run in 1 2; do
  "$@" "$mnt/root" > /dev/null
  echo "directory $(stat -c %.9Y "$app")"
  echo "headers $(stat -c %.9Y "$app/version.h") $(stat -c %.9Y "$app/version_mb.h")"
done
"""

    def run_mounted(self, script):
        """Runs `script` in a mount namespace of its own with the tree and
        the executable as its arguments; returns its output lines."""
        result = subprocess.run(["unshare", "-m", "--propagation", "private", "sh", "-c",
                                 script, "sh", self.root, self.verstamp_path()],
                                env=self.run_env({}), stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, timeout=120)
        self.assertEqual(result.returncode, 0, result.stderr)
        return result.stdout.decode().splitlines()

    def test_without_a_birth_time_the_directory_keeps_its_time(self):
        lines = self.run_mounted(self.NO_BIRTH_TIME)
        directory = lines[0].split()[1]
        self.assertEqual(lines, [f"directory {directory}",
                                 f"directory {directory}", f"headers {directory} {directory}",
                                 f"directory {directory}", f"headers {directory} {directory}"])


    # Three runs at once, round after round, on a ramfs: each sees the
    # directories while the others have temporary files in them.
    CONCURRENT_NO_BIRTH_TIME = ON_RAMFS + r"""
for app in "$mnt"/root/*/; do echo "before $(basename "$app") $(stat -c %.9Y "$app")"; done
"$@" "$mnt/root" > /dev/null
for round in 1 2 3 4 5 6 7 8; do
  "$@" "$mnt/root" > /dev/null & "$@" "$mnt/root" > /dev/null & "$@" "$mnt/root" > /dev/null &
  wait
done
for app in "$mnt"/root/*/; do
  echo "after $(basename "$app") $(stat -c %.9Y "$app")"
  echo "headers $(basename "$app") $(stat -c %.9Y "$app/version.h") $(stat -c %.9Y "$app/version_mb.h")"
done
"""

    def test_concurrent_runs_without_a_birth_time_keep_every_time(self):
        for number in range(12):
            self.make_repo(f"app{number:02d}", commits=2, tag="v1")
        lines = self.run_mounted(self.CONCURRENT_NO_BIRTH_TIME)
        before = dict(line.split()[1:] for line in lines if line.startswith("before "))
        self.assertEqual(len(before), 13)
        expected = []
        for name, time in sorted(before.items()):
            expected += [f"after {name} {time}", f"headers {name} {time} {time}"]
        self.assertEqual([line for line in lines if not line.startswith("before")], expected)

class OddTimeZones(Tree):
    def test_a_zone_that_names_nothing_reads_as_utc(self):
        repo = self.make_repo("app", commits=6, tag="v1.2")
        for zone in ("Nowhere/Atlantis", "", ":/nonexistent", "UTC+99"):
            with self.subTest(zone=zone):
                self.stamp(tz=zone, clock="2025-03-20 23:30:00")
                wide, _ = self.headers(repo)
                self.assertIn('#define BUILD_DATE _T("2025-03-20")\r\n', wide)
                self.assertEqual(wide.count("\r\n"), 10)


if __name__ == "__main__":
    unittest.main()
