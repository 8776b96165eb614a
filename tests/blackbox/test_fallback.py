"""--fallback TEXT: a ROOT without .git, such as a release archive, stamped
as if git had described it as TEXT."""

import os
import subprocess
import unittest

from harness import ON_WINDOWS, REAL_GIT, Tree, compile_check, expected_header, narrow_lines

# Standard error is a text stream on Windows.
NL = b"\r\n" if ON_WINDOWS else b"\n"
NEEDS_TEXT = b"verstamp: --fallback needs a TEXT whose first line is not empty; try --help" + NL
NEEDS_INCLUDE_ROOT = b"verstamp: --fallback needs --include-root; try --help" + NL
NO_CONTROL = (b"verstamp: --fallback needs a TEXT whose first line holds no control character, "
              b"as no git tag can; try --help" + NL)


class Fallback(Tree):
    def export(self):
        """A `git archive` of a tagged repository with one source file,
        unpacked beside the root: a tree with no .git."""
        repo = self.make_repo("project", commits=6, tag="v1.2")
        with open(os.path.join(repo, b"main.c"), "w") as f:
            f.write("int main(void) { return 0; }\n")
        self.git(repo, "add", "main.c")
        self.git(repo, "commit", "-q", "-m", "source")
        archive = subprocess.run([REAL_GIT, "archive", "--format=tar", "HEAD"], cwd=repo,
                                 env=self.git_env, stdout=subprocess.PIPE, check=True).stdout
        export = os.path.join(self.tmp.encode(), b"export")
        os.mkdir(export)
        subprocess.run(["tar", "-x", "-C", export], input=archive, check=True)
        self.assertEqual(os.listdir(export), [b"main.c"])
        return export

    def test_an_archive_is_stamped_as_the_text(self):
        export = self.export()
        cases = [
            # name, TEXT, version text, ver_str, further options
            ("release", "1.2.0", "1.2.0", "1.2.0", []),
            ("dashes and a hash mark", "v2-rc-1-gabc", "v2-rc-1-gabc", "v2.rc.1.gabc", []),
            ("quotes", 'v3 "beta"\\?', 'v3 "beta"\\?', 'v3 "beta"\\?', []),
            ("first line only", "4.0\r\nnot\tthis", "4.0", "4.0", []),
            # As `--fallback "$(cat VERSION)"` gives it from a file of CR LF lines.
            ("a line's end", "4.1\r", "4.1", "4.1", []),
            ("too long", "7" * 1100, "7" * 1023, "7" * 1023, []),
            # No HEAD to take a time from: the clock, and nothing said.
            ("commit time", "5.0", "5.0", "5.0", ["--commit-time", "--strict"]),
        ]
        for name, text, version, dotted, options in cases:
            with self.subTest(name):
                # Read again for each run: under Wine it is the directory's
                # write time, which the compile check below moves.
                back_date = self.stamp_time_ns(export)
                status, out, err = self.run_verstamp(
                    [*options, "--include-root", "--fallback", text, export])
                # Stamped, so not a run that stamped nothing.
                self.assertEqual((status, err), (0, b""))
                self.assertEqual(out, self.line(version.encode(), export))
                self.assertStampedWith(export, back_date)
                wide, narrow = self.headers(export)
                header = expected_header(version, dotted, 0)
                self.assertEqual(wide, header)
                self.assertEqual(narrow, narrow_lines(header).encode())
                self.assertIsNone(compile_check(
                    export, '#include "version_mb.h"\n'
                    f"static_assert(sizeof mb_ver_str_long == {len(version) + 1}, \"text\");\n"))

    def test_templates_of_an_archive_take_the_text_as_the_tag(self):
        export = self.export()
        template = (b"@VER_STR_LONG@|@VER_STR@|@VER_TAG@|@VER_MAJOR@.@VER_MINOR@.@VER_PATCH@."
                    b"@VER_COMMITS@|@TAGGED@|@DIRTY@|@COMMIT@|@COMMIT_SHORT@|@COMMIT_TIME_T@\n")
        with open(os.path.join(export, b"version.txt.in"), "wb") as f:
            f.write(template)
        status, out, err = self.run_verstamp(
            ["--include-root", "--fallback", "2.5.1-rc3", "--template", "version.txt.in", export])
        self.assertEqual((status, err), (0, b""))
        self.assertEqual(out, self.line(b"2.5.1-rc3", export))
        # No commit: the names of one are empty, its time 0; git is not run.
        with open(os.path.join(export, b"version.txt"), "rb") as f:
            self.assertEqual(f.read(), b"2.5.1-rc3|2.5.1.rc3|2.5.1-rc3|2.5.1.0|1|0|||0\n")

    def test_a_root_with_git_is_described_by_git(self):
        repo = self.make_repo("app", commits=6, tag="v1.2")
        self.assertEqual(self.stamp("--include-root", "--fallback=9.9", repo),
                         self.line(b"v1.2-5-gdf90fe7", repo))
        self.assertIn('#define ver_str_long _T("v1.2-5-gdf90fe7")\r\n', self.headers(repo)[0])

    def test_a_text_that_cannot_be_used_is_a_usage_error(self):
        export = self.export()
        cases = [
            # arguments, standard error
            (["--include-root", "--fallback=", export], NEEDS_TEXT),
            (["--include-root", "--fallback", "", export], NEEDS_TEXT),
            (["--include-root", "--fallback", "\nv1", export], NEEDS_TEXT),
            (["--include-root", export, "--fallback"], NEEDS_TEXT),
            (["--fallback", "v1", export], NEEDS_INCLUDE_ROOT),
            # A TAB would make the line TEXT<TAB>ROOT ambiguous, an ESC
            # would reach the terminal.
            (["--include-root", "--fallback", "1.2\t3", export], NO_CONTROL),
            (["--include-root", "--fallback", "\x1b[31m1.2", export], NO_CONTROL),
            (["--include-root", "--fallback", "1.2\x7f", export], NO_CONTROL),
            (["--include-root", "--fallback", "a\rb", export], NO_CONTROL),
        ]
        for arguments, message in cases:
            with self.subTest(arguments):
                self.assertEqual(self.run_verstamp(arguments), (2, b"", message))
                self.assertNoHeaders(export)


if __name__ == "__main__":
    unittest.main()
