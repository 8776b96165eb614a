"""What only the Windows build has: the OEM code page, the wide command line,
the text-mode console, batch files as git, and file times as Windows reads
them. Runs under Wine; skipped on Linux."""

import os
import shutil
import subprocess
import time
import unittest

from harness import EOL, ON_WINDOWS, STAND_IN_GIT, StandInTree, Tree, compile_check, windows_path

VERSION = b"v1.2-5-gdf90fe7"
DOT_OR_SPACE = b"ends in a dot or a space, which Windows drops from the path a program is started in"


def not_run(shown, reason):
    """What standard error says of a repository git is not started in."""
    return b"verstamp: git is not run in " + shown + b": " + reason + b"\r\n"


def named(name, reason):
    return b"the name '" + name + b"' in its path " + reason


@unittest.skipUnless(ON_WINDOWS, "Windows build only")
class WindowsOnly(Tree):
    def test_oem_code_page_and_console_bytes(self):
        tag = "v\u00e9-\u6f22\uff02"
        repo = self.make_repo("app", commits=6, tag=tag)
        version = tag + "-5-gdf90fe7"
        out = self.stamp()
        # The console gets the text whole (UTF-8 when redirected), its line
        # ended as a text stream ends it: CR CR LF.
        self.assertEqual(out, version.encode() + b"\t" + windows_path(repo) + b"\r\r\n")
        wide, narrow = self.headers(repo)
        self.assertIn(f'#define ver_str_long _T("{version}")\r\n', wide)
        # Code page 437 has e-acute as 0x82 and lacks the rest. What it lacks
        # becomes an escaped "?": never a best-fit '"' that would end the
        # literal, and never "??" that could begin a trigraph.
        self.assertIn(b'#define mb_ver_str_long "v\x82-\\?\\?-5-gdf90fe7"\r\n', narrow)
        self.assertIn(b'#define mb_ver_str "v\x82.\\?\\?.5"\r\n', narrow)

    def test_multi_byte_code_pages_write_octal_escapes(self):
        # In Shift-JIS the second byte of these is 0x5C, a backslash to any
        # compiler that reads the file as something else: written as octal
        # escapes, the literal holds the code page's bytes for every reader.
        tags = ["\u4e88" + "1.0", "\u8868-x", '\u30bd"z']
        repos = {tag: self.make_repo(f"app{number}", commits=6, tag=tag)
                 for number, tag in enumerate(tags)}
        for locale, code_page in (("ja_JP.UTF-8", "cp932"), ("zh_CN.UTF-8", "cp936"),
                                  ("zh_TW.UTF-8", "cp950")):
            self.stamp(env={"LC_ALL": locale})
            for tag, repo in repos.items():
                with self.subTest(code_page=code_page, tag=tag):
                    version = tag + "-5-gdf90fe7"
                    narrow = self.headers(repo)[1]
                    self.assertNotRegex(narrow, rb"[\x80-\xff]")
                    # Wine's 950 has no katakana: a character the code page
                    # lacks is the escaped "?".
                    lacking = {"\u30bd"} if code_page == "cp950" else set()
                    code_page_bytes = b"".join(b"?" if c in lacking else c.encode(code_page)
                                               for c in version)
                    expected = ", ".join(str(b) for b in code_page_bytes)
                    source = ('#include "version_mb.h"\n'
                              f"constexpr unsigned char expected[] = {{{expected}, 0}};\n"
                              "constexpr bool Same(const char* a, const unsigned char* b) {\n"
                              "  return static_cast<unsigned char>(*a) == *b && (*b == 0 ||\n"
                              "         Same(a + 1, b + 1));\n"
                              "}\n"
                              "static_assert(sizeof(mb_ver_str_long) == sizeof(expected), \"\");\n"
                              "static_assert(Same(mb_ver_str_long, expected), \"bytes\");\n")
                    self.assertIsNone(compile_check(repo, source))

    def test_argument_beyond_the_ansi_code_page(self):
        root = self.path("\u7248\u672c \u00e9 \u0394")
        repo = self.make_repo(root, "app", commits=6, tag="v1.2")
        self.assertEqual(self.stamp(root), self.line(VERSION, repo))
        wide, _ = self.headers(repo)
        self.assertIn('#define ver_str _T("v1.2.5")\r\n', wide)

    def test_names_ending_in_a_dot_or_a_blank_are_their_own(self):
        # A plain Windows path drops a trailing "." or " ": all three would be
        # "lib". The walk and the headers use extended paths and keep them
        # apart; a child process can only be given a plain working directory,
        # so git is not run in "lib." or "lib " rather than run in "lib", and
        # standard error says why.
        tags = {"lib": "v1.0", "lib.": "v2.0", "lib ": "v3.0"}
        repos = {name: self.make_repo(name, commits=6, tag=tag) for name, tag in tags.items()}
        status, out, err = self.run_verstamp()
        self.assertEqual(status, 0, err)
        self.assertIn(self.line(b"v1.0-5-gdf90fe7", repos["lib"]), out)
        self.assertIn('ver_str_long _T("v1.0-5-gdf90fe7")', self.headers(repos["lib"])[0])
        for name in ("lib.", "lib "):
            with self.subTest(name=name):
                self.assertIn(self.line(b"git ERROR", repos[name]), out)
                self.assertIn(not_run(self.shown(repos[name]), named(name.encode(), DOT_OR_SPACE)),
                              err)
                self.assertNoHeaders(repos[name])
        self.assertEqual(len(err.splitlines()), 2, err)

    def test_a_root_ending_in_a_dot_or_a_blank_is_its_own(self):
        # "lib", "lib." and "lib " each hold a repository "a". A root is made
        # absolute without dropping a trailing "." or " ", so only a root
        # that names "lib" stamps "lib/a"; git cannot be given "lib./a" or
        # "lib /a" as a working directory and is not run there.
        repos = {name: self.make_repo(name, "a", commits=6, tag=tag)
                 for name, tag in (("lib", "v1.0"), ("lib.", "v2.0"), ("lib ", "v3.0"))}
        cases = [
            # relative to the current directory
            ("lib.", b"lib./a", None),
            ("lib ", b"lib /a", None),
            ("lib.\\", b"lib.\\/a", None),
            ("lib.\\a", b"lib.\\a", None),
            (".\\lib.", b".\\lib./a", None),
            ("lib\\", b"lib\\/a", "lib"),
            ("lib.\\..\\lib", b"lib.\\..\\lib/a", "lib"),
            # absolute
            (self.path("lib."), windows_path(self.path("lib.")) + b"/a", None),
            (self.path("lib"), windows_path(self.path("lib")) + b"/a", "lib"),
        ]
        for root, shown, stamped in cases:
            with self.subTest(root=root):
                status, out, err = self.run_verstamp(["--include-root", root], cwd=self.root)
                version = b"v1.0-5-gdf90fe7" if stamped else b"git ERROR"
                self.assertEqual((status, out), (0, version + b"\t" + shown + EOL), err)
                name = b"lib " if b"lib " in shown else b"lib."
                self.assertEqual(err, b"" if stamped else not_run(shown, named(name, DOT_OR_SPACE)))
                with_headers = [name for name, repo in repos.items()
                                if os.path.exists(os.path.join(repo, b"version.h"))]
                self.assertEqual(with_headers, [stamped] if stamped else [])
                for repo in repos.values():
                    for name in (b"version.h", b"version_mb.h"):
                        if os.path.exists(os.path.join(repo, name)):
                            os.remove(os.path.join(repo, name))

    def test_device_names_and_long_paths_are_not_given_to_git_and_say_why(self):
        # A plain path that holds a device name names the device; Windows
        # keeps no current directory of more than 258 characters. git is not
        # started there (the stand-in logs every start), one "git ERROR"
        # stands on the line and standard error says why.
        device = b"is a device name on Windows"
        refused = {}
        for parts, name in ((["CON"], "CON"), (["nul"], "nul"), (["COM1"], "COM1"),
                            (["LPT1"], "LPT1"), (["aux.h"], "aux.h"), (["con.txt"], "con.txt"),
                            (["Aux", "inner", "app"], "Aux")):
            repo = self.make_repo(*parts, commits=6, tag="v1.2")
            refused[repo] = named(name.encode(), device)
        fits = self.make_repo("console", commits=6, tag="v1.2")
        # One more character than Windows takes, and as many as it takes
        # (that one is given to git, which the stand-in answers).
        long_name = "d" * (259 - len(windows_path(self.path(""))))
        long_repo = self.make_repo(long_name, commits=6, tag="v1.2")
        self.assertEqual(len(windows_path(long_repo)), 259)
        refused[long_repo] = (b"its path is longer than the 258 characters Windows lets a "
                              b"program start in")
        longest = self.make_repo(long_name[:-1], commits=6, tag="v1.2")
        log = os.path.join(self.tmp, "git.log")
        for jobs in ("1", "8"):
            with self.subTest(jobs=jobs):
                if os.path.exists(log):
                    os.remove(log)
                status, out, err = self.run_verstamp(
                    ["-j", jobs, self.root], env={"STAND_IN_LOG": windows_path(log).decode()})
                self.assertEqual(status, 0, err)
                for repo, reason in refused.items():
                    self.assertIn(self.line(b"git ERROR", repo), out)
                    self.assertIn(not_run(self.shown(repo), reason), err)
                    self.assertNoHeaders(repo)
                self.assertEqual(len(err.splitlines()), len(refused), err)
                for repo in (fits, longest):
                    self.assertIn(self.line(VERSION, repo), out)
                self.assertEqual(out.count(EOL), len(refused) + 2, out)
                with open(log, "rb") as f:
                    started_in = {line.split(b"|")[0] for line in f.read().splitlines()}
                self.assertEqual(len(started_in), 2, started_in)

    def test_device_and_extended_spellings_of_a_root(self):
        repo = self.make_repo("app", commits=6, tag="v1.2")
        plain = windows_path(self.root).decode().replace("/", "\\")
        # A device path ("\\.\") is resolved as Windows resolves it; an
        # extended one ("\\?\") is taken as it stands, but for a separator
        # at its end.
        for root in ("\\\\.\\" + plain, "\\\\.\\" + plain + "\\..\\root",
                     "\\\\?\\" + plain + "\\", "\\\\?\\" + plain):
            with self.subTest(root=root):
                out = self.stamp(root)
                self.assertEqual(out, VERSION + b"\t" + root.encode() + b"/app" + EOL)
                self.assertIn('ver_str_long _T("v1.2-5-gdf90fe7")', self.headers(repo)[0])
                os.remove(os.path.join(repo, b"version.h"))

    def test_a_path_longer_than_260_characters_is_walked(self):
        deep = self.path(*["d" * 60] * 6, "app")
        repo = self.make_repo(deep, commits=6, tag="v1.2")
        self.assertGreater(len(windows_path(repo)), 300)
        # Found and reported under its full path, with every job count; a
        # process's current directory is kept in fewer than 260 characters,
        # so git is not run there.
        for jobs in ("1", "8"):
            with self.subTest(jobs=jobs):
                status, out, err = self.run_verstamp(["-j", jobs, self.root])
                self.assertEqual((status, out), (0, self.line(b"git ERROR", repo)))
                self.assertEqual(err, not_run(self.shown(repo), b"its path is longer than the "
                                              b"258 characters Windows lets a program start in"))

    def test_a_batch_file_git_is_refused_and_nothing_from_the_tree_runs(self):
        # The command interpreter looks for `helper` in its working
        # directory, the repository, before the search path: a planted
        # helper.exe (the stand-in, which logs every start) must never run.
        repos = [self.make_repo(name, commits=6, tag="v1.2") for name in ("app", "lib")]
        log = os.path.join(self.tmp, "planted.log")
        for repo in repos:
            shutil.copy(STAND_IN_GIT, os.path.join(repo, b"helper.exe"))
        tools = os.path.join(self.tmp, "git tools")
        os.mkdir(tools)
        with open(os.path.join(tools, "git.cmd"), "wb") as f:
            f.write(b"@helper %1 %2 %3\r\n")
        status, out, err = self.run_verstamp(
            env={"PATH": tools, "STAND_IN_LOG": windows_path(log).decode()})
        self.assertEqual(status, 0)
        lines = [self.line(b"git ERROR", repo) for repo in repos]
        self.assertEqual(len(out), sum(len(line) for line in lines), out)
        for line in lines:
            self.assertIn(line, out)
        self.assertEqual(err.count(b"git is not run: "), 1, err)
        self.assertIn(b"git.cmd is a batch file", err)
        self.assertFalse(os.path.exists(log))
        for repo in repos:
            self.assertNoHeaders(repo)

    def test_a_git_entry_in_any_case_is_a_repository(self):
        # As the file system finds it, and git with it: ".GIT" is ".git".
        repos = {name: self.make_repo(name, commits=6, tag="v1.2")
                 for name in ("upper", "mixed", "lower-i")}
        for name, entry in (("upper", b".GIT"), ("mixed", b".Git"), ("lower-i", b".gIT")):
            os.rename(os.path.join(repos[name], b".git"), os.path.join(repos[name], entry))
        expected = b"".join(self.line(VERSION, repos[name])
                            for name in self.listing(self.root) if name in repos)
        for jobs in ("1", "8"):
            with self.subTest(jobs=jobs):
                self.assertEqual(self.stamp("-j", jobs, self.root), expected)
                for repo in repos.values():
                    self.assertIn('ver_str_long _T("v1.2-5-gdf90fe7")', self.headers(repo)[0])

    def test_file_times_as_windows_reads_them(self):
        repo = self.make_repo("app", commits=6, tag="v1.2")
        created = int(self.probe("times", repo)[0].split()[0])
        self.stamp()
        for name in (b"version.h", b"version_mb.h"):
            with self.subTest(name=name):
                _, accessed, written = map(int, self.probe("times", os.path.join(repo, name))[0]
                                           .split())
                # Wine cannot set a creation time on Linux; Windows sets all
                # three to the directory's creation time.
                self.assertEqual((accessed, written), (created, created))


@unittest.skipUnless(ON_WINDOWS, "Windows build only")
class KilledRun(StandInTree):
    def test_no_git_outlives_a_killed_run(self):
        # 64 gits that would answer after two minutes, ended from Windows
        # (TerminateProcess, as Task Manager's End task or taskkill /F) and
        # from Linux (Wine's process killed, which Wine takes as the same).
        for number in range(64):
            repo = self.fake_repo(f"repo{number:02}", describe=VERSION + b"\n")
            with open(os.path.join(repo, b".git", b"describe.sleep"), "w") as f:
                f.write("120000")
        ends = {"TerminateProcess": lambda run: self.probe("end-parent", self.git_program),
                "killed Wine process": lambda run: run.kill()}
        for how, end in ends.items():
            with self.subTest(how):
                command, env = self.verstamp_command(["-j", "64", self.root], env=self.env)
                run = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                try:
                    while len(self.probe("running", self.git_program)) < 8:
                        self.assertIsNone(run.poll(), "the run ended before its gits started")
                        time.sleep(0.1)
                    end(run)
                    run.wait(timeout=60)
                    left = self.gits_after_grace()
                finally:
                    self.probe("end", self.git_program)
                self.assertEqual(left, [], "gits outlived the run")

    def gits_after_grace(self):
        """The stand-in gits still running after a few seconds' grace, which
        Wine may take to end a job's processes on a loaded machine."""
        deadline = time.monotonic() + 10
        while self.probe("running", self.git_program) and time.monotonic() < deadline:
            time.sleep(0.1)
        return self.probe("running", self.git_program)


if __name__ == "__main__":
    unittest.main()
