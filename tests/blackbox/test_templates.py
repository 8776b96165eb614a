"""--template FILE.in: FILE written beside it in each stamped repository
that holds it, with every @NAME@ replaced."""

import os
import re
import time
import unittest

from harness import CLOCK_SECONDS, EOL, ON_WINDOWS, Tree, compile_check

# A tag that a C or resource-script literal must not be able to end.
QUOTED_TAG = 'v1.2"3'
# Commit 3 of a fixture repository: 2024-01-03T10:00:00Z.
COMMIT_3_SECONDS = 1704276000


def err_text(err):
    return err.replace(b"\r", b"")


class Templates(Tree):
    def make_tagged(self, *parts, tag=QUOTED_TAG, template=None, name="info.txt.in"):
        """A repository of three commits, `tag` on the first, holding the
        template `name` with the bytes `template`."""
        repo = self.make_repo(*parts, commits=3, tag=tag, tag_after=1)
        if template is not None:
            self.write(repo, name, template)
        return repo

    def write(self, repo, name, data):
        path = os.path.join(repo, name.encode())
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def short_hash(self, repo):
        return self.git(repo, "rev-parse", "--short=7", "HEAD")

    def test_every_name(self):
        names = ["VER_STR", "VER_STR_LONG", "VER_INT", "BUILD_DATEX", "BUILD_DATE", "BUILD_TIME_T",
                 "BUILD_YEAR", "BUILD_SHORT_YEAR", "BUILD_MONTH", "VER_SHORT_INT", "VER_TAG",
                 "VER_MAJOR", "VER_MINOR", "VER_PATCH", "VER_COMMITS", "COMMIT", "COMMIT_SHORT",
                 "COMMIT_TIME_T", "COMMIT_DATE", "TAGGED", "DIRTY"]
        text = "".join(f"{name}=@{name}@\n" for name in names) + "mail@example.com @ @x@\n"
        repo = self.make_tagged("app", template=text.encode())
        short = self.short_hash(repo)
        version = f"{QUOTED_TAG}-2-g{short}"
        out = self.stamp("--template", "info.txt.in", self.root)
        self.assertEqual(out, self.line(version.encode(), repo))
        _, narrow = self.headers(repo)
        # Four hexadecimal digits of the hash, as the header has them.
        short_int = re.search(rb"#define mb_ver_short_int (\d+)", narrow).group(1).decode()
        expected = {
            "VER_STR": 'v1.2"3.2', "VER_STR_LONG": version,
            "VER_INT": "250320", "BUILD_DATEX": "07e90314", "BUILD_DATE": "2025-03-20",
            "BUILD_TIME_T": str(CLOCK_SECONDS), "BUILD_YEAR": "2025", "BUILD_SHORT_YEAR": "25",
            "BUILD_MONTH": "3", "VER_SHORT_INT": short_int, "VER_TAG": QUOTED_TAG,
            "VER_MAJOR": "1", "VER_MINOR": "2", "VER_PATCH": "3", "VER_COMMITS": "2",
            "COMMIT": self.git(repo, "rev-parse", "HEAD"), "COMMIT_SHORT": short,
            "COMMIT_TIME_T": str(COMMIT_3_SECONDS), "COMMIT_DATE": "2024-01-03",
            "TAGGED": "1", "DIRTY": "0"}
        self.assertEqual(self.read(os.path.join(repo, b"info.txt")).decode(),
                         "".join(f"{name}={expected[name]}\n" for name in names)
                         + "mail@example.com @ @x@\n")

    def test_escaped_forms_hold_a_quote(self):
        """The _C form compiles to the value itself; the _RC form doubles the
        quote, as rc.exe and windres read it."""
        text_names = ["VER_STR_LONG", "VER_TAG", "COMMIT", "BUILD_DATE"]
        c_source = "".join(f'static constexpr char {name.lower()}[] = "@{name}_C@";\n'
                           for name in text_names)
        rc_lines = "".join(f'{name} "@{name}_RC@"\n' for name in text_names)
        repo = self.make_tagged("app", template=c_source.encode())
        self.write(repo, "app.rc.in", rc_lines.encode())
        self.stamp("--template", "info.txt.in", "--template", "app.rc.in", self.root)
        version = f"{QUOTED_TAG}-2-g{self.short_hash(repo)}"
        values = {"VER_STR_LONG": version, "VER_TAG": QUOTED_TAG,
                  "COMMIT": self.git(repo, "rev-parse", "HEAD"), "BUILD_DATE": "2025-03-20"}
        # The literal compared, character by character, with the value.
        checks = "".join(
            f"static_assert(sizeof {name.lower()} == {len(value) + 1}, \"\");\n"
            + "".join(f"static_assert({name.lower()}[{i}] == {ord(c)}, \"\");\n"
                      for i, c in enumerate(value))
            for name, value in values.items())
        source = self.read(os.path.join(repo, b"info.txt")).decode() + checks
        self.assertIsNone(compile_check(repo, source))
        self.assertEqual(self.read(os.path.join(repo, b"app.rc")).decode(),
                         "".join(f'{name} "{value.replace(chr(34), chr(34) * 2)}"\n'
                                 for name, value in values.items()))

    def test_a_template_that_cannot_be_filled(self):
        cases = [
            ("an unknown name", b"one\r\ntwo @VER_STR@\nthree @VER_FOO@ @VER_BAR@\n",
             b"line 3: unknown name @VER_FOO@"),
            ("not text", b"bad \xff byte @VER_STR@\n",
             b"not UTF-8 or UTF-16LE with a byte-order mark"),
        ]
        for title, template, message in cases:
            with self.subTest(title):
                repo = self.make_tagged(title, template=template)
                status, out, err = self.run_verstamp(
                    ["--include-root", "--template", "info.txt.in", repo])
                version = f"{QUOTED_TAG}-2-g{self.short_hash(repo)}".encode()
                self.assertEqual((status, out),
                                 (0, self.line(version, repo, b"template info.txt ERROR")))
                self.assertEqual(err_text(err), b"verstamp: " + self.shown(repo)
                                 + b"/info.txt.in: " + message + b"\n")
                self.assertFalse(os.path.lexists(os.path.join(repo, b"info.txt")))
                # The headers are written all the same.
                self.headers(repo)

    def test_encoding_and_line_ends_are_kept(self):
        text = "\ufeffVALUE \"FileVersion\", \"@VER_STR_LONG_RC@ é\"\r\nFILEVERSION " \
               "@VER_MAJOR@,@VER_MINOR@,@VER_PATCH@,@VER_COMMITS@\r\n\r\n"
        cases = [("utf-16-le", "res/app.rc.in"), ("utf-8", "utf8/app.rc.in")]
        repo = self.make_tagged("app", tag="v2.5.1-\u00e9")
        for encoding, name in cases:
            self.write(repo, name, text.encode(encoding))
        self.stamp("--template", cases[0][1], "--template", cases[1][1], self.root)
        version = f"v2.5.1-\u00e9-2-g{self.short_hash(repo)}"
        filled = text.replace("@VER_STR_LONG_RC@", version).replace(
            "@VER_MAJOR@,@VER_MINOR@,@VER_PATCH@,@VER_COMMITS@", "2,5,1,2")
        for encoding, name in cases:
            with self.subTest(encoding):
                output = os.path.join(repo, name[:-3].encode())
                self.assertEqual(self.read(output), filled.encode(encoding))

    def refusals(self, repo, templates, messages):
        """Runs the templates in `repo`; its line must show each message, and
        info.txt.in (given last) must be filled all the same."""
        self.write(repo, "info.txt.in", b"@VER_TAG@\n")
        arguments = [a for name in templates for a in ("--template", name)]
        status, out, err = self.run_verstamp([*arguments, "--template", "info.txt.in", self.root])
        self.assertEqual(status, 0, err)
        version = f"{QUOTED_TAG}-2-g{self.short_hash(repo)}".encode()
        self.assertEqual(out, self.line(version, repo, b"".join(messages)))
        self.assertEqual(self.read(os.path.join(repo, b"info.txt")), QUOTED_TAG.encode() + b"\n")

    def test_a_template_that_can_be_read_is_used(self):
        """A template is only read: one nobody may write (a read-only
        checkout; on Windows the read-only attribute), or another user's that
        this one may read, makes its file as any other."""
        def read_only(path):
            os.chmod(path, 0o444)

        def another_users(path):
            os.chown(path, 4321, 4321)
            os.chmod(path, 0o644)

        cases = [("read-only", read_only)]
        if not ON_WINDOWS and os.geteuid() == 0:
            cases.append(("another user's, readable", another_users))
        for name, spoil in cases:
            with self.subTest(name):
                repo = self.make_tagged(name, template=b"@VER_TAG@\n")
                spoil(os.path.join(repo, b"info.txt.in"))
                # As root, as a user would: root's capabilities would open
                # any file for writing.
                status, out, err = self.run_verstamp(
                    ["--template", "info.txt.in", "--include-root", self.path(name)],
                    unprivileged=True)
                version = f"{QUOTED_TAG}-2-g{self.short_hash(repo)}".encode()
                self.assertEqual((status, out, err), (0, self.line(version, repo), b""))
                self.assertEqual(self.read(os.path.join(repo, b"info.txt")),
                                 QUOTED_TAG.encode() + b"\n")

    def test_what_is_no_regular_file_is_refused(self):
        repo = self.make_tagged("app")
        os.makedirs(os.path.join(repo, b"out.txt"))
        self.write(repo, "out.txt.in", b"@VER_STR@\n")
        os.makedirs(os.path.join(repo, b"folder.txt.in"))
        self.refusals(repo, ["out.txt.in", "folder.txt.in"],
                      [b"create out.txt ERROR", b"template folder.txt ERROR"])
        self.assertEqual(os.listdir(os.path.join(repo, b"out.txt")), [])

    @unittest.skipIf(ON_WINDOWS, "Wine 8 shows a POSIX link as a plain file or directory once "
                     "opened, and cannot make a Windows one")
    def test_links_are_refused(self):
        repo = self.make_tagged("app")
        outside = os.path.join(self.tmp.encode(), b"outside.txt")
        with open(outside, "wb") as f:
            f.write(b"not to be touched @VER_STR@\n")
        os.symlink(outside, os.path.join(repo, b"out.txt"))
        self.write(repo, "out.txt.in", b"@VER_STR@\n")
        os.symlink(outside, os.path.join(repo, b"linked.txt.in"))
        self.write(repo, "real/sub.txt.in", b"@VER_STR@\n")
        os.symlink(b"real", os.path.join(repo, b"folder"))
        self.refusals(repo, ["out.txt.in", "linked.txt.in", "folder/sub.txt.in"],
                      [b"create out.txt ERROR", b"template linked.txt ERROR",
                       b"template folder/sub.txt ERROR"])
        self.assertFalse(os.path.lexists(os.path.join(repo, b"real", b"sub.txt")))
        self.assertEqual(self.read(outside), b"not to be touched @VER_STR@\n")
        self.assertFalse(os.path.lexists(os.path.join(repo, b"linked.txt")))
        self.assertTrue(os.path.islink(os.path.join(repo, b"out.txt")))

    def test_numbers_above_65535(self):
        repo = self.make_tagged("app", tag="v70000.2.123456",
                                template=b"@VER_MAJOR@,@VER_MINOR@,@VER_PATCH@ @VER_MAJOR@\n")
        status, out, err = self.run_verstamp(["--template", "info.txt.in", self.root])
        self.assertEqual(status, 0, err)
        self.assertNotIn(b"ERROR", out)
        path = self.shown(repo)
        self.assertEqual(err_text(err),
                         b"verstamp: " + path + b": VER_MAJOR is 70000, above 65535; 65535 written\n"
                         + b"verstamp: " + path
                         + b": VER_PATCH is 123456, above 65535; 65535 written\n")
        self.assertEqual(self.read(os.path.join(repo, b"info.txt")), b"65535,2,65535 65535\n")

    def test_a_repository_without_the_template(self):
        with_template = self.make_tagged("a", template=b"@VER_TAG@\n", name="sub/info.txt.in")
        without = self.make_tagged("b")
        status, out, err = self.run_verstamp(["--template", "sub/info.txt.in", self.root])
        self.assertEqual((status, err), (0, b""))
        self.assertEqual(sorted(line + EOL for line in out.split(EOL)[:-1]),
                         sorted(self.line(f"{QUOTED_TAG}-2-g{self.short_hash(repo)}".encode(),
                                          repo) for repo in (with_template, without)))
        self.assertEqual(self.read(os.path.join(with_template, b"sub", b"info.txt")),
                         QUOTED_TAG.encode() + b"\n")
        self.assertEqual(sorted(os.listdir(without)), [b".git", b"version.h", b"version_mb.h"])

    def test_file_times(self):
        repo = self.make_tagged("app", template=b"@VER_STR_LONG@\n")
        output = os.path.join(repo, b"info.txt")
        stamp_time = self.stamp_time_ns(repo)
        self.stamp("--template", "info.txt.in", self.root)
        info = os.stat(output)
        self.assertEqual((info.st_atime_ns, info.st_mtime_ns), (stamp_time, stamp_time))
        self.assertEqual(os.stat(os.path.join(repo, b"version.h")).st_mtime_ns, stamp_time)
        # With --rebuild-on-change the same bytes keep the times they have ...
        kept = stamp_time - 3_000_000_000
        os.utime(output, ns=(kept, kept))
        self.stamp("--rebuild-on-change", "--template", "info.txt.in", self.root)
        self.assertEqual(os.stat(output).st_mtime_ns, kept)
        # ... and other bytes, or no file before, the time of writing.
        for change in ("other bytes", "no file"):
            with self.subTest(change):
                if change == "no file":
                    os.remove(output)
                else:
                    self.write(repo, "info.txt.in", b"@VER_TAG@\n")
                before = time.time_ns()
                self.stamp("--rebuild-on-change", "--template", "info.txt.in", self.root)
                # File times come from the kernel's coarse clock: allow a tick.
                self.assertGreaterEqual(os.stat(output).st_mtime_ns, before - 50_000_000)
                self.assertEqual(self.read(output), QUOTED_TAG.encode() + b"\n")

    def test_a_bad_template_argument(self):
        cases = [
            (["--template"], b"verstamp: --template needs a FILE.in; try --help\n"),
            (["--template", "info.txt"],
             b"verstamp: --template 'info.txt' does not end in .in; try --help\n"),
            (["--template=.in"],
             b"verstamp: --template '.in' names no file without its .in; try --help\n"),
            (["--template", "sub/Version.H.in"],
             b"verstamp: --template 'sub/Version.H.in' would write version.h or version_mb.h, "
             b"which verstamp writes itself; try --help\n"),
            (["--template", "\\etc\\x.in"],
             b"verstamp: --template '\\etc\\x.in' is not a path relative to the repository; "
             b"try --help\n"),
            (["--template", "a/../../x.in"],
             b"verstamp: --template 'a/../../x.in' leaves the repository through ..; "
             b"try --help\n"),
        ]
        repo = self.make_tagged("app", template=b"@VER_TAG@\n")
        for arguments, message in cases:
            with self.subTest(arguments=arguments):
                status, out, err = self.run_verstamp([self.root, *arguments])
                self.assertEqual((status, out, err_text(err)), (2, b"", message))
                self.assertFalse(os.path.lexists(os.path.join(repo, b"version.h")))


if __name__ == "__main__":
    unittest.main()
