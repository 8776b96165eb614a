"""Hostile and faulty trees: nothing written or walked outside the tree,
headers replaced whole, git bounded, interrupts cleaned up."""

import fcntl
import os
import shutil
import signal
import stat
import subprocess
import threading
import time
import unittest

from harness import ON_WINDOWS, StandInTree, Tree

VERSION = b"v1.2-5-gdf90fe7"
POSIX_ONLY = unittest.skipIf(ON_WINDOWS, "a POSIX tree: links, FIFOs, devices and signals")


class OuterRepository(Tree):
    def test_a_git_that_is_no_repository_never_gets_the_outer_version(self):
        # The whole tree lies inside a tagged repository.
        self.make_repo(self.tmp.encode(), commits=3, tag="outer")
        cases = {"empty directory": os.mkdir}
        if not ON_WINDOWS:
            plain = os.path.join(self.tmp, "not-a-repository")
            os.mkdir(plain)
            cases["fifo"] = os.mkfifo
            cases["link to a plain directory"] = lambda git: os.symlink(plain, git)
        # git's ceiling is a list of paths with a separator and no quoting:
        # a parent whose name holds the separator must stop git all the same.
        separator = ";" if ON_WINDOWS else ":"
        for parent in ("a" + separator + "b", separator, "a" + separator * 2 + "b"):
            cases[f"parent {parent}"] = os.mkdir
        for name, make in cases.items():
            with self.subTest(name):
                lone = self.path(name, "lone")
                os.makedirs(lone)
                make(os.path.join(lone, b".git"))
                self.assertEqual(self.stamp(self.path(name)), self.line(b"git ERROR", lone))
                self.assertNoHeaders(lone)
        # The root itself, stamped with --include-root.
        lone = self.path("x" + separator + "y")
        os.makedirs(os.path.join(lone, b".git"))
        self.assertEqual(self.stamp("--include-root", lone), self.line(b"git ERROR", lone))
        self.assertNoHeaders(lone)


    @POSIX_ONLY
    def test_a_repository_below_a_parent_holding_a_colon_is_stamped(self):
        repo = self.make_repo("a:b", "app", commits=6, tag="v1.2")
        status, out, err = self.run_verstamp()
        self.assertEqual((status, out, err), (0, self.line(VERSION, repo), b""))
        self.assertIn(b"v1.2-5-gdf90fe7", self.headers(repo)[1])


@POSIX_ONLY
class SwappedDirectories(StandInTree):
    # The first time it runs, this git moves its own repository away and puts
    # a link to the decoy in its place, and does the same to every directory
    # at the root's level but its own, which the walk has listed but not yet
    # entered.
    SWAPPING_GIT = r"""#!/bin/sh
if mkdir "$SWAP_DONE" 2>/dev/null; then
  here=$(pwd -P)
  top=$(dirname "$here")
  for sibling in "$ROOT"/*; do
    [ "$sibling" = "$top" ] && continue
    mv "$sibling" "$sibling.moved" && ln -s "$DECOY" "$sibling"
  done
  mv "$here" "$here.moved" && ln -s "$DECOY/inner" "$here"
fi
echo v1.2-5-gdf90fe7
"""

    def test_links_put_in_place_during_the_run_are_not_followed(self):
        self.write_script(self.git_program, self.SWAPPING_GIT)
        decoy = os.path.join(self.tmp, "decoy")
        decoy_repo = self.fake_repo(os.path.join(decoy, "inner").encode())
        for jobs in ("1", "8"):
            with self.subTest(jobs=jobs):
                root = self.path("jobs" + jobs)
                for top in ("a", "b", "c"):
                    self.fake_repo(os.path.join(root, top.encode(), b"inner"))
                env = dict(self.env, SWAP_DONE=os.path.join(self.tmp, "swapped-" + jobs),
                           ROOT=root.decode(), DECOY=decoy)
                lines = self.stamp("-j", jobs, root, env=env).splitlines()
                # What was stamped was stamped through the directories held
                # open while their names came to be links: the headers are in
                # the moved directories, inside the tree.
                stamped = sorted(os.path.relpath(path, root) for path, _, files in os.walk(root)
                                 if b"version.h" in files)
                self.assertEqual(len(stamped), len(lines), lines)
                self.assertTrue(all(b".moved" in path for path in stamped), stamped)
                if jobs == "1":
                    # One after another, the walk had not yet entered the
                    # other two when they were swapped: neither is walked.
                    self.assertEqual(len(lines), 1, lines)
        # Nothing was written in the decoy, and no link was walked into.
        self.assertNoHeaders(decoy_repo)
        self.assertEqual(sorted(os.listdir(decoy)), ["inner"])


class WholeHeaders(Tree):
    def setUp(self):
        super().setUp()
        self.repo = self.make_repo("app", commits=6, tag="v1.2")
        self.version_h = os.path.join(self.repo, b"version.h")

    @unittest.skipIf(ON_WINDOWS, "hard links made from Linux are not what Windows sees")
    def test_a_hard_linked_header_is_replaced_not_written_through(self):
        other = os.path.join(self.tmp.encode(), b"other-name.h")
        kept = '#define ver_str _T("kept")\r\n'.encode("utf-16-le")
        with open(other, "wb") as f:
            f.write(kept)
        os.link(other, self.version_h)
        self.assertEqual(self.stamp(), self.line(VERSION, self.repo))
        self.assertEqual(self.read(other), kept)
        self.assertIn('ver_str_long _T("v1.2-5-gdf90fe7")', self.headers(self.repo)[0])

    @POSIX_ONLY
    def test_permission_bits_are_kept(self):
        self.stamp()
        os.chmod(self.version_h, 0o640)
        self.stamp()
        self.assertEqual(stat.S_IMODE(os.stat(self.version_h).st_mode), 0o640)

    @POSIX_ONLY
    def test_a_device_node_is_refused_before_a_byte_is_written(self):
        if os.geteuid() != 0:
            self.skipTest("only root can make device nodes")
        # A device that takes every write: only the outcome can tell.
        os.mknod(self.version_h, stat.S_IFCHR | 0o666, os.makedev(1, 3))
        self.assertEqual(self.stamp(), self.line(VERSION, self.repo, b"create version.h ERROR"))
        self.assertTrue(stat.S_ISCHR(os.lstat(self.version_h).st_mode))

    def test_concurrent_runs_leave_every_reader_a_whole_header(self):
        # Two runs whose headers differ in length, over and over, while a
        # reader looks: each look must find one header or the other, whole.
        expected = set()
        for epoch in ("1", "1700000000"):
            self.stamp(env={"SOURCE_DATE_EPOCH": epoch})
            expected.add(self.read(self.version_h))
        self.assertEqual(len({len(header) for header in expected}), 2)
        rounds = 4 if ON_WINDOWS else 25
        stop = threading.Event()
        seen = []

        def look():
            while not stop.is_set():
                try:
                    seen.append(self.read(self.version_h))
                except OSError:
                    seen.append(b"(missing)")

        def runs(epoch):
            for _ in range(rounds):
                self.stamp(env={"SOURCE_DATE_EPOCH": epoch}, clock=None)

        reader = threading.Thread(target=look)
        writers = [threading.Thread(target=runs, args=(epoch,)) for epoch in ("1", "1700000000")]
        reader.start()
        for writer in writers:
            writer.start()
        for writer in writers:
            writer.join()
        stop.set()
        reader.join()
        self.assertTrue(seen)
        self.assertEqual({header for header in seen if header not in expected}, set())
        self.assertEqual(sorted(os.listdir(self.repo)), [b".git", b"version.h", b"version_mb.h"])


@POSIX_ONLY
class BoundedGit(StandInTree):
    def test_a_git_that_hangs_is_ended_with_its_children(self):
        # Real git on a .git/HEAD that is a FIFO waits for a writer forever.
        hung = self.make_repo("hung", commits=2, tag="v1")
        os.remove(os.path.join(hung, b".git", b"HEAD"))
        os.mkfifo(os.path.join(hung, b".git", b"HEAD"))
        fine = self.make_repo("fine", commits=6, tag="v1.2")
        status, out, err = self.run_verstamp(["--git-timeout", "1", self.root])
        self.assertEqual(status, 0, err)
        self.assertIn(self.line(b"git ERROR", hung), out)
        self.assertIn(self.line(VERSION, fine), out)
        self.assertIn(b"verstamp: git did not finish within 1 s in " + hung, err)
        self.assertNoHeaders(hung)

    def test_the_time_limit_ends_every_process_git_started(self):
        pid_file = os.path.join(self.tmp, "helper.pid")
        self.write_script(self.git_program,
                          f"#!/bin/sh\nsleep 600 &\necho $! > {pid_file}\nwait\n")
        repo = self.fake_repo("app")
        self.assertEqual(self.stamp("--git-timeout", "1", self.root, env=self.env),
                         self.line(b"git ERROR", repo))
        with open(pid_file) as f:
            helper = int(f.read())
        self.assertFalse(process_alive(helper), "the helper outlived the time limit")

    def test_a_helper_git_leaves_behind_is_ended_and_does_not_hold_the_run(self):
        # git exits at once but leaves a process in its group with its output
        # open.
        pid_file = os.path.join(self.tmp, "helper.pid")
        self.write_script(self.git_program, "#!/bin/sh\necho v1.2-5-gdf90fe7\n"
                          f"sleep 600 &\necho $! > {pid_file}\n")
        repo = self.fake_repo("app")
        try:
            # Well within the harness's own time limit, far from the helper's.
            self.assertEqual(self.stamp(env=self.env), self.line(VERSION, repo))
            self.assertIn('ver_str_long _T("v1.2-5-gdf90fe7")', self.headers(repo)[0])
            with open(pid_file) as f:
                helper = int(f.read())
            self.assertFalse(alive_after_grace(helper), "the helper outlived git")
        finally:
            with open(pid_file) as f:
                try:
                    os.kill(int(f.read()), signal.SIGKILL)
                except ProcessLookupError:
                    pass

    def test_interrupt_ends_git_and_leaves_no_temporary_file(self):
        pid_file = os.path.join(self.tmp, "git.pid")
        self.write_script(self.git_program,
                          f"#!/bin/sh\nsleep 600 &\necho $! > {pid_file}\nwait\n")
        repo = self.fake_repo("app")
        for sent, status in ((signal.SIGINT, 130), (signal.SIGTERM, 143), (signal.SIGHUP, 129)):
            with self.subTest(signal=sent.name):
                if os.path.exists(pid_file):
                    os.remove(pid_file)
                run = subprocess.Popen([os.path.abspath(self.verstamp_path()), self.root],
                                       env=self.run_env(self.env), stdout=subprocess.PIPE,
                                       stderr=subprocess.PIPE)
                while not os.path.exists(pid_file) or not os.path.getsize(pid_file):
                    time.sleep(0.01)
                run.send_signal(sent)
                self.assertEqual(run.wait(timeout=30), status)
                with open(pid_file) as f:
                    helper = int(f.read())
                self.assertFalse(alive_after_grace(helper))
                self.assertEqual(sorted(os.listdir(repo)), [b".git"])

    def test_a_hang_up_that_was_ignored_at_the_start_does_not_end_the_run(self):
        # As under nohup: git waits until the hang-up was sent, then answers.
        pid_file = os.path.join(self.tmp, "git.pid")
        go_file = os.path.join(self.tmp, "go")
        self.write_script(self.git_program,
                          f"#!/bin/sh\necho $$ > {pid_file}\n"
                          f"while [ ! -e {go_file} ]; do sleep 0.01; done\n"
                          "echo v1.2-5-gdf90fe7\n")
        repo = self.fake_repo("app")
        run = subprocess.Popen([os.path.abspath(self.verstamp_path()), self.root],
                               env=self.run_env(self.env), stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE,
                               preexec_fn=lambda: signal.signal(signal.SIGHUP, signal.SIG_IGN))
        while not os.path.exists(pid_file) or not os.path.getsize(pid_file):
            time.sleep(0.01)
        run.send_signal(signal.SIGHUP)
        # Time for a hang-up that was taken as an interrupt to end the run.
        time.sleep(0.5)
        with open(go_file, "w"):
            pass
        out, err = run.communicate(timeout=30)
        self.assertEqual((run.returncode, out), (0, self.line(VERSION, repo)), err)
        self.assertIn('ver_str_long _T("v1.2-5-gdf90fe7")', self.headers(repo)[0])


# A process number no process has: beyond the largest Linux gives (2^22), and
# no multiple of four, as every Windows process number is.
ENDED_WRITER = 4194311


class LeftTemporaries(Tree):
    """What a run that was killed (or lost its power) left while it replaced
    a file is gone after the next run; what another run still writes stays."""

    def setUp(self):
        super().setUp()
        self.repo = self.make_repo("app", commits=6, tag="v1.2")
        os.mkdir(os.path.join(self.repo, b"res"))
        with open(os.path.join(self.repo, b"res", b"out.txt.in"), "wb") as f:
            f.write(b"@VER_STR@\n")
        self.arguments = ["--hide-headers", "--template", "res/out.txt.in", self.root]

    def leftovers(self):
        """Every temporary file in the repository, its git directory included."""
        found = []
        for directory, _, files in os.walk(self.repo):
            found += [os.path.join(directory, name) for name in files if b".verstamp-" in name]
        return sorted(found)

    def place(self, writer, *names):
        paths = []
        for where, name in names:
            path = os.path.join(self.repo, *where, f"{name}.verstamp-{writer}.tmp".encode())
            with open(path, "wb") as f:
                f.write(b"cut short")
            paths.append(path)
        return paths

    def test_what_an_ended_run_left_is_removed(self):
        left = self.place(ENDED_WRITER, ((), "version.h"), ((), "version_mb.h"),
                          ((b"res",), "out.txt"), ((b".git", b"info"), "exclude"))
        left += self.place(f"{ENDED_WRITER}-2", ((), "version.h"))
        self.assertEqual(self.leftovers(), sorted(left))
        out = self.stamp(*self.arguments)
        self.assertNotIn(b"ERROR", out)
        self.assertEqual(self.leftovers(), [])
        self.assertTrue(os.path.exists(os.path.join(self.repo, b"res", b"out.txt")))

    @POSIX_ONLY
    def test_what_a_running_writer_holds_stays(self):
        # This test's own process lives; the locked file's writer may be a
        # run of another PID namespace, whose number means nothing here.
        living = self.place(os.getpid(), ((), "version.h"))
        locked = self.place(ENDED_WRITER, ((), "version_mb.h"))
        with open(locked[0], "rb") as held:
            fcntl.flock(held, fcntl.LOCK_EX)
            self.stamp(*self.arguments)
            self.assertEqual(self.leftovers(), sorted(living + locked))
        self.stamp(*self.arguments)
        self.assertEqual(self.leftovers(), living)

    @POSIX_ONLY
    @unittest.skipUnless(shutil.which("strace"), "strace kills the run at its first rename")
    def test_a_run_killed_while_it_writes_leaves_nothing_after_the_next(self):
        others = [self.make_repo(f"other{n}", commits=6, tag="v1.2") for n in range(4)]
        killed = subprocess.run(
            ["strace", "-f", "-o", os.devnull, "-e", "trace=rename,renameat,renameat2",
             "-e", "inject=rename,renameat,renameat2:signal=SIGKILL",
             *self.verstamp_command(["-j", "4", *self.arguments])[0]],
            env=self.run_env({}), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            timeout=120)
        self.assertEqual(killed.returncode, -signal.SIGKILL)
        left = [path for repo in (self.repo, *others) for path in os.listdir(repo)
                if b".verstamp-" in path]
        self.assertNotEqual(left, [])
        self.stamp("-j", "4", *self.arguments)
        for repo in (self.repo, *others):
            self.assertEqual(self.git(repo, "status", "--porcelain", "--untracked-files=all"),
                             "" if repo != self.repo else "?? res/out.txt\n?? res/out.txt.in")
        self.assertEqual(self.leftovers(), [])

    @POSIX_ONLY
    @unittest.skipUnless(os.geteuid() == 0 and shutil.which("unshare") and shutil.which("strace"),
                         "needs root for a PID namespace, and strace to hold the rename")
    def test_a_run_of_another_pid_namespace_never_takes_a_live_temporary(self):
        # The first run is held at its first rename, its temporary written
        # and closed; a run in another PID namespace, to which the first
        # run's number means nothing, stamps the same tree meanwhile.
        held = subprocess.Popen(
            ["strace", "-f", "-o", os.devnull, "-e", "trace=rename,renameat,renameat2",
             "-e", "inject=rename,renameat,renameat2:delay_enter=3000000:when=1",
             *self.verstamp_command(["-j", "1", *self.arguments])[0]],
            # LeakSanitizer cannot work under ptrace.
            env=self.run_env({"ASAN_OPTIONS": "verify_asan_link_order=0:detect_leaks=0"}),
            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        deadline = time.monotonic() + 60
        while not self.leftovers() and time.monotonic() < deadline:
            time.sleep(0.01)
        self.assertNotEqual(self.leftovers(), [])
        other = subprocess.run(
            ["unshare", "--pid", "--fork", "--mount-proc",
             *self.verstamp_command(["-j", "1", *self.arguments])[0]],
            env=self.run_env({}), stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
        out, err = held.communicate(timeout=60)
        self.assertEqual(other.returncode, 0, other.stderr)
        self.assertEqual((held.returncode, out), (0, self.line(VERSION, self.repo)), err)
        self.assertEqual(self.leftovers(), [])


@POSIX_ONLY
class ClosedOutput(Tree):
    def test_a_console_that_went_away_does_not_stop_the_stamping(self):
        repos = [self.make_repo(f"repo{n}", commits=6, tag="v1.2") for n in range(5)]
        read_end, write_end = os.pipe()
        os.close(read_end)
        try:
            status = subprocess.run([os.path.abspath(self.verstamp_path()), self.root],
                                    env=self.run_env({}), stdout=write_end,
                                    stderr=subprocess.DEVNULL, timeout=60).returncode
        finally:
            os.close(write_end)
        self.assertEqual(status, 0)
        for repo in repos:
            self.assertIn('ver_str_long _T("v1.2-5-gdf90fe7")', self.headers(repo)[0])


@POSIX_ONLY
class DeepTree(StandInTree):
    def test_a_tree_deeper_than_the_path_limit_is_walked_but_git_is_not_run(self):
        # 40 levels of 120-character names: a path of about 4,840 bytes, beyond
        # what one system call takes. The walk gets there; no path of the
        # repository's parent can be given to git as its ceiling, so git is
        # not run (a real git cannot work there either: it cannot tell its
        # own working directory).
        name = "d" * 120
        fd = os.open(self.root, os.O_RDONLY | os.O_DIRECTORY)
        try:
            for _ in range(40):
                os.mkdir(name, dir_fd=fd)
                deeper = os.open(name, os.O_RDONLY | os.O_DIRECTORY, dir_fd=fd)
                os.close(fd)
                fd = deeper
            os.mkdir(".git", dir_fd=fd)
            git_fd = os.open(".git", os.O_RDONLY | os.O_DIRECTORY, dir_fd=fd)
            with open(os.open("describe", os.O_WRONLY | os.O_CREAT, dir_fd=git_fd), "wb") as f:
                f.write(b"v9-1-gabc1234\n")
            os.close(git_fd)
            status, out, err = self.run_verstamp(env=self.env)
            deep_path = os.path.join(self.root, *[name] * 40).encode()
            self.assertEqual((status, out), (0, b"git ERROR\t" + deep_path + b"\r\n"))
            self.assertEqual(err, b"verstamp: git is not run in " + deep_path +
                             b": its parent's path cannot be given to git as a ceiling\n")
            self.assertFalse(os.path.exists(self.log))
            self.assertEqual([n for n in os.listdir(fd) if n.startswith("version")], [])
        finally:
            os.close(fd)


def alive_after_grace(pid):
    """Whether the process is still alive after a few seconds' grace, which
    a process sent SIGKILL may take to end on a loaded machine."""
    deadline = time.monotonic() + 5
    while process_alive(pid) and time.monotonic() < deadline:
        time.sleep(0.01)
    return process_alive(pid)


def process_alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    # A zombie is an ended process whose parent has not reaped it yet.
    with open(f"/proc/{pid}/stat") as f:
        return f.read().split(")")[-1].split()[0] != "Z"


if __name__ == "__main__":
    unittest.main()
