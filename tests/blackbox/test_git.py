"""How git is found, started and listened to."""

import os
import subprocess
import unittest

from harness import REAL_GIT, Tree, expected_header

VERSION = b"v1.2-5-gdf90fe7"

# A stand-in git that answers from files in the work tree's .git directory,
# so that each repository can be given answers real git never prints.
STAND_IN = r"""#!/bin/sh
printf '%s|%s\n' "$PWD" "$*" >> "$STAND_IN_LOG"
case "$1" in
  describe) answer=.git/describe ;;
  rev-parse) answer=.git/rev-parse ;;
  *) exit 2 ;;
esac
echo "stand-in error output for $1" >&2
[ -f "$answer" ] || exit 128
cat "$answer"
exit "$(cat "$answer.status" 2>/dev/null || echo 0)"
"""


class StandInGit(Tree):
    def setUp(self):
        super().setUp()
        self.bin = os.path.join(self.tmp, "bin")
        os.mkdir(self.bin)
        self.write_script(os.path.join(self.bin, "git"), STAND_IN)
        self.log = os.path.join(self.tmp, "git.log")
        self.env = {"PATH": f"{self.bin}:/usr/bin:/bin", "STAND_IN_LOG": self.log}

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
        with open(self.log) as f:
            return f.read().splitlines()

    def test_commands_arguments_and_working_directory(self):
        repo = self.fake_repo("untagged", rev_parse=b"0123456789abcdef0123456789abcdef01234567\n")
        status, out, err = self.run_verstamp(env=self.env)
        self.assertEqual(out, b"0123456\t" + repo + b"\r\n")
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
        ]
        for name, describe, rev_parse, describe_status, version in cases:
            with self.subTest(name):
                # Each case in a root of its own.
                repo = self.fake_repo(name, "app", describe=describe, rev_parse=rev_parse,
                                      describe_status=describe_status)
                self.assertEqual(self.stamp(self.path(name), env=self.env),
                                 version + b"\t" + repo + b"\r\n")
                wide, narrow = self.headers(repo)
                text = version.decode("utf-8")
                self.assertIn('#define ver_str_long _T("' + text.replace("\\", "\\\\") + '")\r\n',
                              wide)
                self.assertIn(b'#define mb_ver_str_long "' + version.replace(b"\\", b"\\\\") +
                              b'"\r\n', narrow)

    def test_a_git_that_cannot_start(self):
        self.write_script(os.path.join(self.bin, "git"), "#!/nonexistent/interpreter\n")
        repo = self.fake_repo("app", describe=b"v1-0-gabc1234\n")
        self.assertEqual(self.stamp(env=self.env),
                         b"git_ERRORgit_ERRORgit ERROR\t" + repo + b"\r\n")
        self.assertNoHeaders(repo)

    def test_parentheses_and_wrapper_in_version_leave_the_narrow_header_only(self):
        repo = self.fake_repo("app", describe=b"v1)_T(x-0-gabc1234\n")
        self.stamp(env=self.env)
        wide, narrow = self.headers(repo)
        self.assertIn('#define ver_str_long _T("v1)_T(x-0-gabc1234")\r\n', wide)
        self.assertIn(b'#define mb_ver_str_long "v1x-0-gabc1234"\r\n', narrow)
        self.assertIn(b'#define mb_ver_str "v1x.0"\r\n', narrow)


class FindingGit(Tree):
    def test_git_missing_from_the_search_path(self):
        repo = self.make_repo("app", commits=6, tag="v1.2")
        empty_bin = os.path.join(self.tmp, "nothing-here")
        os.mkdir(empty_bin)
        self.assertEqual(self.stamp(env={"PATH": empty_bin}), b"git ERROR\t" + repo + b"\r\n")
        self.assertNoHeaders(repo)

    def test_planted_git_never_runs(self):
        repo = self.make_repo("app", commits=6, tag="v1.2")
        marker = os.path.join(self.tmp, "planted-git-ran")
        planted = f"#!/bin/sh\ntouch {marker}\necho v6.6.6-0-g6666666\n"
        for where in (repo, os.path.join(repo, b"bin"), self.root.encode()):
            os.makedirs(where, exist_ok=True)
            self.write_script(os.path.join(where, b"git"), planted)
        real_bin = os.path.dirname(REAL_GIT)
        # Relative and empty entries stand for wherever the process is.
        env = {"PATH": f".:bin::{real_bin}:"}
        for cwd in (repo, self.root):
            with self.subTest(cwd=cwd):
                self.assertEqual(self.stamp(env=env, cwd=cwd), VERSION + b"\t" + repo + b"\r\n")
                self.assertFalse(os.path.exists(marker))

    def test_git_environment_of_the_caller_is_not_passed_on(self):
        repo = self.make_repo("app", commits=6, tag="v1.2")
        decoy = self.make_repo(os.path.join(self.tmp, "decoy").encode(), commits=2, tag="decoy")
        names = subprocess.run([REAL_GIT, "rev-parse", "--local-env-vars"], stdout=subprocess.PIPE,
                               check=True).stdout.decode().split()
        self.assertIn("GIT_DIR", names)
        env = {name: os.path.join(decoy, b".git").decode() for name in names}
        env["GIT_WORK_TREE"] = decoy.decode()
        env["GIT_CONFIG_COUNT"] = "0"
        self.assertEqual(self.stamp(env=env), VERSION + b"\t" + repo + b"\r\n")
        wide, _ = self.headers(repo)
        self.assertEqual(wide, expected_header("v1.2-5-gdf90fe7", "v1.2.5", 0xDF90))


if __name__ == "__main__":
    unittest.main()
