"""How git is found, started and listened to."""

import os
import shutil
import subprocess
import unittest

from harness import (EOL, ON_WINDOWS, REAL_GIT, STAND_IN_GIT, StandInTree, Tree, compile_check,
                     escaped, expected_header, windows_path)

VERSION = b"v1.2-5-gdf90fe7"
# Standard error is a text stream on Windows.
NL = b"\r\n" if ON_WINDOWS else b"\n"

class StandInGit(StandInTree):
    def test_commands_arguments_and_working_directory(self):
        repo = self.fake_repo("untagged", rev_parse=b"0123456789abcdef0123456789abcdef01234567\n")
        status, out, err = self.run_verstamp(env=self.env)
        self.assertEqual(out, self.line(b"0123456", repo))
        self.assertEqual(self.calls(), [f"{repo.decode()}|describe --tags --long",
                                        f"{repo.decode()}|rev-parse HEAD"])
        # describe's error output is discarded, rev-parse's reaches the console.
        self.assertEqual(err, b"stand-in error output for rev-parse\n")

    def test_answers_real_git_never_gives(self):
        long_tag = b"t" * 2000
        cases = [
            # name, describe answer, rev-parse answer, describe status, console version
            ("long line", long_tag + b"-1-gabc1234\n", None, 0, b"t" * 1023),
            ("only CR LF", b"\r\n", b"fedcba9876543210\n", 0, b"fedcba9"),
            ("failed describe", b"v9-9-g9999999\n", b"abcdef0123\n", 1, b"abcdef0"),
            ("not UTF-8", b"v1\xff-0-gabc1234\n", None, 0, b"v1\xef\xbf\xbd-0-gabc1234"),
            ("backslash", b"v1\\x-0-gabc1234\r\n", None, 0, b"v1\\x-0-gabc1234"),
            ("question marks", b"v1??/-0-gabc1234\n", None, 0, b"v1??/-0-gabc1234"),
        ]
        for name, describe, rev_parse, describe_status, version in cases:
            with self.subTest(name):
                # Each case in a root of its own.
                repo = self.fake_repo(name, "app", describe=describe, rev_parse=rev_parse,
                                      describe_status=describe_status)
                self.assertEqual(self.stamp(self.path(name), env=self.env),
                                 self.line(version, repo))
                wide, narrow = self.headers(repo)
                text = escaped(version.decode("utf-8"))
                self.assertIn('#define ver_str_long _T("' + text + '")\r\n', wide)
                self.assertIn(b'#define mb_ver_str_long "' + self.narrow(text) + b'"\r\n', narrow)

    def test_a_git_that_cannot_start(self):
        # Found on the search path, but no program the system can start.
        self.write_script(self.git_program, "#!/nonexistent/interpreter\n")
        repo = self.fake_repo("app", describe=b"v1-0-gabc1234\n")
        self.assertEqual(self.stamp(env=self.env), self.line(b"git_ERRORgit_ERRORgit ERROR", repo))
        self.assertNoHeaders(repo)

    def test_question_marks_cannot_form_a_trigraph(self):
        # "??/" is a backslash where trigraphs are on: unescaped, it would
        # escape the closing quote.
        repo = self.fake_repo("app", describe=b'v1??/-0-gabc1234\n')
        self.stamp(env=self.env)
        self.assertIsNone(compile_check(
            repo, '#include "version_mb.h"\n#include <string_view>\n'
            'static_assert(std::string_view(mb_ver_str_long) == "v1?" "?/-0-gabc1234");\n'
            'static_assert(std::string_view(mb_ver_str) == "v1?" "?/.0");\n',
            flags=["-trigraphs"]))
        self.assertIsNone(compile_check(
            repo, '#define _T(x) L##x\n#include "version.h"\n'
            'constexpr bool same(const wchar_t* a, const wchar_t* b) {'
            ' return *a == *b && (*a == 0 || same(a + 1, b + 1)); }\n'
            'static_assert(same(ver_str_long, L"v1?" L"?/-0-gabc1234"));\n',
            wide=True, flags=["-trigraphs"]))

    def test_parentheses_and_wrapper_in_version_stay_in_both_headers(self):
        repo = self.fake_repo("app", describe=b"v1)_T(x-0-gabc1234\n")
        self.stamp(env=self.env)
        wide, narrow = self.headers(repo)
        self.assertIn('#define ver_str_long _T("v1)_T(x-0-gabc1234")\r\n', wide)
        self.assertIn(b'#define mb_ver_str_long "v1)_T(x-0-gabc1234"\r\n', narrow)
        self.assertIn(b'#define mb_ver_str "v1)_T(x.0"\r\n', narrow)


class FindingGit(Tree):
    def test_git_missing_from_the_search_path(self):
        repos = [self.make_repo(name, commits=6, tag="v1.2") for name in ("app", "lib")]
        empty_bin = os.path.join(self.tmp, "nothing-here")
        os.mkdir(empty_bin)
        status, out, err = self.run_verstamp(env={"PATH": empty_bin})
        # Said once for the run, however many repositories got no version.
        self.assertEqual((status, err), (0, b"verstamp: git was not found on PATH" + NL))
        self.assertEqual(sorted(out.split(EOL)[:-1]),
                         sorted(self.line(b"git ERROR", repo)[:-len(EOL)] for repo in repos))
        for repo in repos:
            self.assertNoHeaders(repo)
        # A run that asks no git has nothing to say of it: an archive
        # stamped with --fallback, on a machine without git.
        export = os.path.join(self.tmp.encode(), b"export")
        os.mkdir(export)
        self.assertEqual(self.run_verstamp(["--include-root", "--fallback", "1.0", export],
                                           env={"PATH": empty_bin}),
                         (0, self.line(b"1.0", export), b""))

    def test_planted_git_never_runs(self):
        repo = self.make_repo("app", commits=6, tag="v1.2")
        marker = os.path.join(self.tmp, "planted-git-ran")
        log = os.path.join(self.tmp, "git.log")
        for where in (repo, os.path.join(repo, b"bin"), self.root.encode()):
            os.makedirs(where, exist_ok=True)
            if ON_WINDOWS:
                # The command interpreter would take either from the current
                # directory first; the stand-in logs which program ran.
                shutil.copy(STAND_IN_GIT, os.path.join(where, b"git.exe"))
                with open(os.path.join(where, b"git.bat"), "wb") as f:
                    f.write(b"@echo ran > " + windows_path(marker) +
                            b"\r\n@echo v6.6.6-0-g6666666\r\n")
            else:
                self.write_script(os.path.join(where, b"git"),
                                  f"#!/bin/sh\ntouch {marker}\necho v6.6.6-0-g6666666\n")
        # Relative and empty entries stand for wherever the process is.
        env = {"PATH": f".:bin::{self.git_bin}:", "STAND_IN_LOG": windows_path(log).decode()}
        for cwd in (repo, self.root):
            with self.subTest(cwd=cwd):
                self.assertEqual(self.stamp(env=env, cwd=cwd), self.line(VERSION, repo))
                self.assertFalse(os.path.exists(marker))
        if ON_WINDOWS:
            with open(log) as f:
                programs = {line.split("|")[2] for line in f.read().splitlines()}
            self.assertEqual(programs, {windows_path(self.git_bin).decode().replace("/", "\\") +
                                        "\\git.exe"})

    def test_git_environment_of_the_caller_is_not_passed_on(self):
        repo = self.make_repo("app", commits=6, tag="v1.2")
        decoy = self.make_repo(os.path.join(self.tmp, "decoy").encode(), commits=2, tag="decoy")
        names = subprocess.run([REAL_GIT, "rev-parse", "--local-env-vars"], stdout=subprocess.PIPE,
                               check=True).stdout.decode().split()
        self.assertIn("GIT_DIR", names)
        env = {name: os.path.join(decoy, b".git").decode() for name in names}
        env["GIT_WORK_TREE"] = decoy.decode()
        env["GIT_CONFIG_COUNT"] = "0"
        self.assertEqual(self.stamp(env=env), self.line(VERSION, repo))
        wide, _ = self.headers(repo)
        self.assertEqual(wide, expected_header("v1.2-5-gdf90fe7", "v1.2.5", 0xDF90))


if __name__ == "__main__":
    unittest.main()
