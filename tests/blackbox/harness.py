"""Shared fixtures of the black-box suite: real git repositories with fixed
identities and dates, the built executable under a fixed clock, and readers
for what it leaves behind.

With VERSTAMP_WINE set, the executable is the Windows build and runs under
Wine through that script. A Linux git cannot answer a Windows program there,
so the suite records what the real git says of each repository it makes in
the repository's git directory, where a stand-in git.exe (STAND_IN_GIT) reads
it back. Paths are passed to the Windows program in their drive form
(/tmp/x becomes Z:/tmp/x), as a Windows user would type them."""

import glob
import os
import re
import resource
import shutil
import signal
import subprocess
import tempfile
import unittest

VERSTAMP = os.environ.get("VERSTAMP") or os.path.join(
    os.path.dirname(__file__), "..", "..", "build", "native", "verstamp")
REAL_GIT = shutil.which("git")
# libfaketime, preloaded: the faketime wrapper would add a process of its own
# that waits for everything the run leaves behind, and named semaphores that
# a killed run leaves behind.
FAKETIME_LIBRARY = next(iter(sorted(glob.glob("/usr/lib/*/faketime/libfaketimeMT.so.1"))), None)
SETPRIV = shutil.which("setpriv")

WINE = os.environ.get("VERSTAMP_WINE")
ON_WINDOWS = bool(WINE)
STAND_IN_GIT = os.environ.get("STAND_IN_GIT")
WIN32_PROBE = os.environ.get("WIN32_PROBE")
# Standard output is a text stream on Windows: "\r\n" goes out as CR CR LF.
EOL = b"\r\r\n" if ON_WINDOWS else b"\r\n"
# git's answers, recorded for the stand-in, per command.
_RECORDED_COMMANDS = {"describe": ["describe", "--tags", "--long"],
                      "rev-parse": ["rev-parse", "HEAD"],
                      "log": ["log", "-1", "--no-show-signature", "--format=%ct", "HEAD"],
                      "git-path": ["rev-parse", "--git-path", "info/exclude"]}



def git_switches(git_program):
    """The options verstamp gives every git before its command, so that
    nothing a repository's own configuration names runs."""
    return ["-c", "core.fsmonitor=false", "-c", f"core.hooksPath={git_program}",
            "-c", "hook.post-index-change.enabled=false", "-c", "protocol.allow=never"]


def answer_key(args):
    """The name under which the stand-in git.exe finds the answer recorded
    for the argument list `args`: FNV-1a (64 bits) of its UTF-8, joined by
    blanks, in hexadecimal."""
    value = 14695981039346656037
    for byte in " ".join(args).encode():
        value = ((value ^ byte) * 1099511628211) % 2**64
    return f"answer-{value:016x}".encode()


# The clock every run sees unless a test sets its own: 20 March 2025, noon UTC.
CLOCK = "2025-03-20 12:00:00"
CLOCK_SECONDS = 1742472000

_GIT_IDENTITY = {
    "GIT_AUTHOR_NAME": "Fixture Author",
    "GIT_AUTHOR_EMAIL": "author@example.invalid",
    "GIT_COMMITTER_NAME": "Fixture Committer",
    "GIT_COMMITTER_EMAIL": "committer@example.invalid",
    "GIT_CONFIG_NOSYSTEM": "1",
}


def windows_path(path):
    """A POSIX path as the Windows program names it under Wine: absolute paths
    on drive Z:, which Wine maps to the root; relative paths as they are."""
    as_bytes = path if isinstance(path, bytes) else path.encode()
    return b"Z:" + as_bytes if as_bytes.startswith(b"/") else as_bytes


def posix_path(path):
    """The reverse of windows_path for what a Windows program reports."""
    return path[2:].replace("\\", "/") if path[:2] in ("Z:", "z:") else path


def windows_search_path(path):
    """A POSIX search path (":" between entries) as a Windows one."""
    return b";".join(windows_path(entry).replace(b"/", b"\\")
                     for entry in path.encode().split(b":")).decode()


def fixture_git_env(home):
    env = {k: v for k, v in os.environ.items() if not k.startswith("GIT_")}
    env.update(_GIT_IDENTITY)
    env["HOME"] = home
    env["XDG_CONFIG_HOME"] = home
    return env


class Tree(unittest.TestCase):
    """A test case with a fresh directory tree and helpers to fill it."""

    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="verstamp-test-")
        self.addCleanup(self._remove_tmp)
        self.home = os.path.join(self.tmp, "home")
        os.mkdir(self.home)
        self.root = os.path.join(self.tmp, "root")
        os.mkdir(self.root)
        self.git_env = fixture_git_env(self.home)
        if ON_WINDOWS:
            subprocess.run([WINE, "--start"], check=True)
            # The stand-in answers as git: a folder of its own on the path.
            self.git_bin = os.path.join(self.tmp, "git-bin")
            os.mkdir(self.git_bin)
            shutil.copy(STAND_IN_GIT, os.path.join(self.git_bin, "git.exe"))
        else:
            self.git_bin = os.path.dirname(REAL_GIT)

    def _remove_tmp(self):
        # Tests lock some directories; unlock everything before removing.
        for dirpath, dirnames, _ in os.walk(self.tmp):
            for name in dirnames:
                path = os.path.join(dirpath, name)
                try:
                    if not os.path.islink(path):
                        os.chmod(path, 0o755)
                except OSError:
                    pass  # deeper than a path can name: rmtree gets there
        shutil.rmtree(self.tmp, ignore_errors=True)

    # --- building trees --------------------------------------------------

    def path(self, *parts):
        return os.path.join(self.root.encode(), *[p if isinstance(p, bytes) else p.encode()
                                                   for p in parts])

    def git(self, where, *args):
        result = subprocess.run([REAL_GIT, *args], cwd=where, env=self.git_env,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=True)
        return result.stdout.decode().strip()

    def make_repo(self, *parts, commits=1, tag=None, tag_after=1, config=None):
        """A repository with `commits` empty commits, dated one day apart, and
        `tag` (if any) on commit number `tag_after`; `config` holds settings
        for its git config. Returns its path."""
        path = self.path(*parts)
        os.makedirs(path, exist_ok=True)
        self.git(path, "init", "-q", "-b", "main")
        for name, value in (config or {}).items():
            self.git(path, "config", name, value)
        for number in range(1, commits + 1):
            self.commit(path, number, record=False)
            if tag is not None and number == tag_after:
                self.git(path, "tag", tag)
        if ON_WINDOWS:
            self.record_git_answers(path)
        return path

    def make_repo_with_tracked_file(self, *parts, attributes=None):
        """A repository tagged v1.0 two commits back whose third commit adds
        tracked.txt (and `attributes` as its .gitattributes): what --dirty
        refreshes once the file's time differs from the index."""
        repo = self.make_repo(*parts, commits=2, tag="v1.0")
        if attributes:
            with open(os.path.join(repo, b".gitattributes"), "w") as f:
                f.write(attributes)
        with open(os.path.join(repo, b"tracked.txt"), "w") as f:
            f.write("committed\n")
        self.git(repo, "add", ".")
        self.commit(repo, 3, record=False)
        return repo

    def commit(self, path, number, record=True):
        """Adds empty commit `number` (its date follows from the number)."""
        date = f"2024-01-{number:02d}T10:00:00+00:00"
        self.git_env["GIT_AUTHOR_DATE"] = self.git_env["GIT_COMMITTER_DATE"] = date
        self.git(path, "commit", "-q", "--allow-empty", "-m", f"commit {number}")
        if record and ON_WINDOWS:
            self.record_git_answers(path)

    def record_git_answers(self, path, *commands):
        """Stores what git prints of the repository at `path`, for the
        stand-in git.exe to give back: output, error output, exit status;
        for each argument list in `commands` too, under its answer_key."""
        # A submodule's or a linked worktree's .git is a file that names its
        # git directory, where the stand-in looks as git does.
        git_dir = self.git(path, "rev-parse", "--absolute-git-dir").encode()
        recorded = [*_RECORDED_COMMANDS.items(), *((answer_key(args), args) for args in commands)]
        for name, args in recorded:
            result = subprocess.run([REAL_GIT, *args], cwd=path, env=self.git_env,
                                    stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            if name == "git-path" and result.stdout.startswith(b"/"):
                # git for Windows prints a drive path.
                result.stdout = windows_path(result.stdout)
            answer = os.path.join(git_dir, name if isinstance(name, bytes) else name.encode())
            for suffix, content in ((b"", result.stdout), (b".err", result.stderr),
                                    (b".status", str(result.returncode).encode())):
                with open(answer + suffix, "wb") as f:
                    f.write(content)

    def write_script(self, path, text):
        with open(path, "w") as f:
            f.write(text)
        os.chmod(path, 0o755)

    # --- running verstamp ------------------------------------------------

    def run_verstamp(self, args=None, env=None, cwd=None, clock=CLOCK, tz="UTC",
                     unprivileged=False, file_size_limit=None, timeout=120):
        """Runs the executable with the list `args` (the root when None) and
        returns (exit status, standard output bytes, standard error bytes);
        `timeout` (seconds) only keeps a hung run from holding the suite."""
        command, run_env = self.verstamp_command(args, env, clock, tz, unprivileged)

        def limit():
            if file_size_limit is not None:
                if ON_WINDOWS:
                    # Wine reports a full file as a failed write only when the
                    # signal that would end it is ignored.
                    signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
                resource.setrlimit(resource.RLIMIT_FSIZE, (file_size_limit, file_size_limit))

        result = subprocess.run(command, env=run_env, cwd=cwd or self.tmp,
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, preexec_fn=limit, timeout=timeout)
        return result.returncode, result.stdout, result.stderr

    def verstamp_command(self, args=None, env=None, clock=CLOCK, tz="UTC", unprivileged=False):
        """The command line and environment of a run, as run_verstamp starts
        it, for a test that starts runs itself."""
        if args is None:
            args = [self.root]
        run_env = self.run_env(env, tz)
        command = [os.path.abspath(VERSTAMP), *args]
        if ON_WINDOWS:
            # Wine's search path is its own, with the POSIX PATH's entries
            # (or the stand-in's folder) put first through WINEPATH.
            wanted_path = (env or {}).get("PATH", self.git_bin)
            run_env["PATH"] = os.environ["PATH"]
            run_env["WINEPATH"] = windows_search_path(wanted_path)
            # Names and arguments pass between Linux and Wine as UTF-8; the
            # locale's language (a test may choose one) gives Wine its code
            # pages.
            run_env["LC_ALL"] = (env or {}).get("LC_ALL", "C.UTF-8")
            command = [WINE, os.path.abspath(VERSTAMP), *[windows_path(a) for a in args]]
            # Windows has no permission bypass for administrators at this
            # level; the Wine runner always meets permissions as a user.
            unprivileged = False
        if clock is not None:
            run_env["LD_PRELOAD"] = FAKETIME_LIBRARY
            run_env["FAKETIME"] = clock
        if unprivileged and os.geteuid() == 0:
            # Root ignores permission bits; without these capabilities it
            # meets them as any user would.
            caps = "-dac_override,-dac_read_search,-fowner"
            command = [SETPRIV, f"--inh-caps={caps}", f"--bounding-set={caps}", *command]
        return command, run_env

    def run_env(self, env, tz="UTC"):
        """The environment of a run: the caller's without git's variables,
        the suite's home and time zone, and `env` on top."""
        run_env = {k: v for k, v in os.environ.items() if not k.startswith("GIT_")}
        # The fixed clock is the wall clock only: time limits run on the
        # monotonic one.
        run_env.update({"TZ": tz, "NO_FAKE_STAT": "1", "FAKETIME_DONT_FAKE_MONOTONIC": "1",
                        "DONT_FAKE_MONOTONIC": "1", "HOME": self.home,
                        "XDG_CONFIG_HOME": self.home, "GIT_CONFIG_NOSYSTEM": "1",
                        "ASAN_OPTIONS": "verify_asan_link_order=0:detect_leaks=1"})
        run_env.update(env or {})
        return run_env

    @staticmethod
    def verstamp_path():
        return os.path.abspath(VERSTAMP)

    def stamp(self, *args, **kwargs):
        """Runs verstamp, expects status 0, returns standard output."""
        status, out, err = self.run_verstamp(list(args) if args else None, **kwargs)
        self.assertEqual(status, 0, err)
        return out

    # --- what a run prints -----------------------------------------------

    def shown(self, path):
        """A path as the program prints it: as it was passed on."""
        return windows_path(path) if ON_WINDOWS else path

    def line(self, version, repo, messages=b""):
        """The console line of one repository."""
        return version + messages + b"\t" + self.shown(repo) + EOL

    def narrow(self, text):
        """Text as version_mb.h holds it: UTF-8 on Linux; on Windows Wine's
        OEM code page, 437, with an escaped "?" for what it lacks."""
        if not ON_WINDOWS:
            return text.encode()
        return b"".join(self._oem(c) for c in text)

    @staticmethod
    def _oem(character):
        try:
            return character.encode("cp437")
        except UnicodeEncodeError:
            return b"\\?"

    def listing(self, directory):
        """The names in `directory`, in the order the platform lists them."""
        if not ON_WINDOWS:
            return os.listdir(directory)
        return [name for name in self.probe("list", directory) if name not in (".", "..")]

    def probe(self, command, path):
        """What a Windows program sees of `path` under Wine (win32_probe)."""
        out = subprocess.run([WINE, WIN32_PROBE, command, windows_path(path)],
                             env={**os.environ, "LC_ALL": "C.UTF-8"}, stdout=subprocess.PIPE,
                             check=True).stdout
        return out.decode().splitlines()

    def stamp_time_ns(self, directory):
        """The time the program stamps the headers of `directory` with, read
        before the run: its birth time on Linux. Wine reports a directory's
        last-write time as its creation time, in 100-nanosecond ticks."""
        if not ON_WINDOWS:
            return birth_time_ns(directory)
        return os.stat(directory).st_mtime_ns // 100 * 100

    # --- reading results -------------------------------------------------

    def read(self, path):
        with open(path, "rb") as f:
            return f.read()

    def headers(self, repo):
        """(version.h decoded from UTF-16LE, version_mb.h bytes)."""
        wide = self.read(os.path.join(repo, b"version.h"))
        return wide.decode("utf-16-le"), self.read(os.path.join(repo, b"version_mb.h"))

    def assertNoHeaders(self, repo):
        for name in (b"version.h", b"version_mb.h"):
            self.assertFalse(os.path.lexists(os.path.join(repo, name)), name)

    def assertStampedWith(self, repo, seconds_ns):
        for name in (b"version.h", b"version_mb.h"):
            info = os.stat(os.path.join(repo, name))
            self.assertEqual((info.st_atime_ns, info.st_mtime_ns), (seconds_ns, seconds_ns), name)


# A stand-in git that answers from files in the work tree's .git directory,
# so that each repository can be given answers real git never prints.
STAND_IN = r"""#!/bin/sh
printf '%s|%s\n' "$PWD" "$*" >> "$STAND_IN_LOG"
while [ "$1" = -c ]; do shift 2; done
case "$1" in
  describe) answer=.git/describe ;;
  rev-parse) answer=.git/rev-parse ;;
  log) answer=.git/log ;;
  *) exit 2 ;;
esac
if [ "$1" = describe ]; then
  echo "fatal: No names found, cannot describe anything." >&2
else
  echo "stand-in error output for $1" >&2
fi
[ -f "$answer.sleep" ] && sleep "$(($(cat "$answer.sleep") / 1000))"
[ -f "$answer" ] || exit 128
cat "$answer"
exit "$(cat "$answer.status" 2>/dev/null || echo 0)"
"""


class StandInTree(Tree):
    """Runs a stand-in git: the script above, or on Windows the stand-in
    git.exe, which answers from the same files."""

    def setUp(self):
        super().setUp()
        self.bin = os.path.join(self.tmp, "bin")
        os.mkdir(self.bin)
        self.log = os.path.join(self.tmp, "git.log")
        if ON_WINDOWS:
            self.git_program = os.path.join(self.bin, "git.exe")
            shutil.copy(STAND_IN_GIT, self.git_program)
            log = windows_path(self.log).decode()
        else:
            self.git_program = os.path.join(self.bin, "git")
            self.write_script(self.git_program, STAND_IN)
            log = self.log
        self.env = {"PATH": f"{self.bin}:/usr/bin:/bin", "STAND_IN_LOG": log}

    def fake_repo(self, *parts, describe=None, rev_parse=None, describe_status=0):
        repo = self.path(*parts)
        os.makedirs(os.path.join(repo, b".git"))
        for answer, content in ((b"describe", describe), (b"rev-parse", rev_parse)):
            if content is not None:
                with open(os.path.join(repo, b".git", answer), "wb") as f:
                    f.write(content)
        if describe_status:
            with open(os.path.join(repo, b".git", b"describe.status"), "w") as f:
                f.write(str(describe_status))
        return repo

    def calls(self):
        """Each call as "working directory|arguments", the switches every
        git is given first (checked here) left out."""
        with open(self.log) as f:
            lines = f.read().splitlines()
        if ON_WINDOWS:
            # The stand-in.exe logs "directory|arguments|program".
            # Arguments may hold "|" too.
            lines = [posix_path(where) + "|" + rest.rsplit("|", 1)[0]
                     for where, rest in (line.split("|", 1) for line in lines)]
        hooks = (windows_path(self.git_program.encode()).decode().replace("/", "\\")
                 if ON_WINDOWS else self.git_program)
        switches = " ".join(git_switches(hooks)) + " "
        calls = []
        for line in lines:
            where, args = line.split("|", 1)
            self.assertTrue(args.startswith(switches), args)
            calls.append(where + "|" + args[len(switches):])
        return calls


def compile_check(directory, source, wide=False, flags=()):
    """Compiles `source` beside the headers in `directory`; returns the
    compiler's complaint, or None when it compiles. A wide source is written
    and read as UTF-16LE, as version.h is, and so cannot use system headers."""
    name = os.path.join(directory, b"check.cc")
    with open(name, "wb") as f:
        f.write(source.encode("utf-16-le" if wide else "utf-8"))
    flags = [*flags, "-finput-charset=UTF-16LE", "-nostdinc"] if wide else list(flags)
    try:
        result = subprocess.run(["g++", "-std=c++17", "-fsyntax-only", *flags, name],
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    finally:
        os.remove(name)
    return None if result.returncode == 0 else result.stdout[:2000].decode(errors="replace")


def birth_time_ns(path):
    """The directory's birth time where the file system keeps one, else its
    modification time, in nanoseconds, as GNU stat reports them."""
    out = subprocess.run(["stat", "-c", "%W %.9W %.9Y", path], stdout=subprocess.PIPE,
                         check=True).stdout.decode().split()
    chosen = out[1] if out[0] != "0" else out[2]
    seconds, fraction = chosen.split(".")
    return int(seconds) * 10**9 + int(fraction)


def escaped(text):
    """Text as it stands inside a string literal of the headers."""
    return text.replace("\\", "\\\\").replace('"', '\\"').replace("?", "\\?")


def expected_header(version, dotted, short_int, clock_lines=None):
    """The ten definition lines for the default clock, as text."""
    esc = escaped(version)
    lines = []
    if dotted:
        lines.append(f'#define ver_str _T("{escaped(dotted)}")')
    lines.append(f'#define ver_str_long _T("{esc}")')
    lines += clock_lines or [
        "#define ver_int 250320",
        '#define BUILD_DATEX _T("07e90314")',
        '#define BUILD_DATE _T("2025-03-20")',
        f"#define BUILD_TIME_T {CLOCK_SECONDS}",
        "#define BUILD_YEAR 2025",
        "#define BUILD_SHORT_YEAR 25",
        "#define BUILD_MONTH 3",
    ]
    lines.append(f"#define ver_short_int {short_int}")
    return "".join(line + "\r\n" for line in lines)


def narrow_lines(header):
    """version_mb.h's lines as text: names prefixed with mb_, each value's
    _T( ) wrapper removed and the literal inside kept whole."""
    lines = []
    for line in header.split("\r\n")[:-1]:
        match = re.fullmatch(r'#define (\w+) (?:_T\((".*")\)|(.*))', line)
        lines.append(f"#define mb_{match[1]} {match[2] or match[3]}\r\n")
    return "".join(lines)
