"""--template FILE.in: FILE written beside it in each stamped repository
that holds it, with every @NAME@ replaced."""

import os
import re
import resource
import subprocess
import sys
import time
import unittest

from harness import CLOCK_SECONDS, EOL, ON_WINDOWS, StandInTree, Tree, compile_check, posix_path

# A tag that a C or resource-script literal must not be able to end.
QUOTED_TAG = 'v1.2"3'
# Commit 3 of a fixture repository: 2024-01-03T10:00:00Z.
COMMIT_3_SECONDS = 1704276000
# The most a file made from a template may hold.
FILLED_LIMIT = 4 << 20
LOG = b"git log -1 --no-show-signature --format=%ct HEAD"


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
        templates = ["out.txt.in", "linked.txt.in", "folder/sub.txt.in"]
        refused = [b"create out.txt ERROR", b"template linked.txt ERROR",
                   b"template folder/sub.txt ERROR"]
        # A folder that is a dangling link is a link all the same; Wine shows
        # no trace of one, so there it is a folder that is not there.
        os.symlink(b"nowhere", os.path.join(repo, b"gone"))
        templates.append("gone/sub.txt.in")
        if not ON_WINDOWS:
            refused.append(b"template gone/sub.txt ERROR")
        self.refusals(repo, templates, refused)
        self.assertFalse(os.path.lexists(os.path.join(repo, b"real", b"sub.txt")))
        self.assertEqual(self.read(outside), b"not to be touched @VER_STR@\n")
        self.assertFalse(os.path.lexists(os.path.join(repo, b"linked.txt")))
        self.assertTrue(os.path.islink(os.path.join(repo, b"out.txt")))

    @unittest.skipUnless(ON_WINDOWS, "only Windows reaches a file by its short name or by "
                         "another case of its letters")
    def test_an_output_that_is_a_header_or_an_earlier_output_under_another_name(self):
        """version_mb.h by its short name, a repository inside's by the same,
        and info.txt by capitals: each would be replaced by the output."""
        repo = self.make_tagged("app")
        inner = self.make_tagged("app", "inner")
        self.stamp("--include-root", repo)
        short = os.path.basename(posix_path(
            self.probe("short", os.path.join(repo, b"version_mb.h"))[0])).encode()
        self.assertNotEqual(short.lower(), b"version_mb.h")
        for folder in (repo, inner):
            self.write(folder, short.decode() + ".in", b"@VER_STR@ from the template\n")
        self.write(repo, "info.txt.in", b"first @VER_STR@\n")
        self.write(repo, "INFO.TXT.in", b"second @VER_STR@\n")
        templates = [short + b".in", b"inner/" + short + b".in", b"info.txt.in", b"INFO.TXT.in"]
        status, out, err = self.run_verstamp(
            ["--include-root", *[a for name in templates for a in (b"--template", name)], repo])
        self.assertEqual(status, 0, err)
        version = f"{QUOTED_TAG}-2-g{self.short_hash(repo)}".encode()
        inner_version = f"{QUOTED_TAG}-2-g{self.short_hash(inner)}".encode()
        refused = [name for name in templates if name != b"info.txt.in"]
        self.assertEqual(out, self.line(inner_version, inner, b"create " + short + b" ERROR")
                         + self.line(version, repo, b"".join(b"create " + name[:-3] + b" ERROR"
                                                             for name in refused)))
        reason = b": its output is the same file as version.h, version_mb.h or an earlier output\n"
        self.assertEqual(err_text(err),
                         b"verstamp: " + self.shown(inner) + b"/" + short + b".in" + reason
                         + b"".join(b"verstamp: " + self.shown(repo) + b"/" + name + reason
                                    for name in refused))
        for folder in (repo, inner):
            narrow = self.headers(folder)[1]
            self.assertIn(b"#define mb_ver_str ", narrow)
            self.assertNotIn(b"from the template", narrow)
        self.assertEqual(self.listing(repo).count("info.txt"), 1)
        self.assertEqual(self.read(os.path.join(repo, b"info.txt")),
                         b"first " + QUOTED_TAG.encode() + b".2\n")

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

    def test_a_template_no_repository_holds_is_said_once(self):
        for name in ("a", "b"):
            self.make_tagged(name, template=b"@VER_TAG@\n")
        said = b"verstamp: no stamped repository holds sub/typo.txt.in\n"
        for strict, status in (([], 0), (["--strict"], 1)):
            with self.subTest(strict=strict):
                result, out, err = self.run_verstamp(
                    [*strict, "--template", "info.txt.in", "--template", "sub/typo.txt.in",
                     self.root])
                self.assertEqual((result, err_text(err)), (status, said))
                self.assertEqual(len(out.split(EOL)), 3, out)

    def test_file_times(self):
        repo = self.make_tagged("app", template=b"@VER_STR_LONG@\n")
        output = os.path.join(repo, b"info.txt")
        stamp_time = self.stamp_time_ns(repo)
        # A template older than the headers' time.
        template_time = stamp_time - 10_000_000_000
        os.utime(os.path.join(repo, b"info.txt.in"), ns=(template_time, template_time))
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

    def test_an_edited_template_is_built_from(self):
        """An output is never dated before its template: one older than its
        template (edited since) gets the time of writing, so that make and
        Ninja build from the edit; the next run gives it the template's time,
        and a run after that the same."""
        repo = self.make_tagged("app", template=b"@VER_TAG@\n")
        template = os.path.join(repo, b"info.txt.in")
        output = os.path.join(repo, b"info.txt")
        stamp_time = self.stamp_time_ns(repo)
        older = stamp_time - 10_000_000_000
        os.utime(template, ns=(older, older))
        self.stamp("--template", "info.txt.in", self.root)
        self.assertEqual(os.stat(output).st_mtime_ns, stamp_time)
        self.write(repo, "info.txt.in", b"edited @VER_TAG@\n")
        edited = os.stat(template).st_mtime_ns
        self.assertGreater(edited, stamp_time)
        before = time.time_ns()
        self.stamp("--template", "info.txt.in", self.root)
        # File times come from the kernel's coarse clock: allow a tick.
        self.assertGreaterEqual(os.stat(output).st_mtime_ns, before - 50_000_000)
        self.assertEqual(self.read(output), b"edited " + QUOTED_TAG.encode() + b"\n")
        # Under Wine the headers' time is the directory's last write, which
        # each run moves: the later of the two, in Windows' ticks.
        for run in ("the next run", "a run after it", "its first output"):
            with self.subTest(run):
                if run == "its first output":
                    os.remove(output)
                expected = max(self.stamp_time_ns(repo), edited)
                self.stamp("--template", "info.txt.in", self.root)
                self.assertEqual(os.stat(output).st_mtime_ns,
                                 expected // 100 * 100 if ON_WINDOWS else expected)

    def test_a_template_that_would_make_too_large_a_file(self):
        """What one template may make is bounded: beyond the limit it makes
        nothing, and every other template and repository is stamped."""
        # 128 bytes of tag, 32,768 times: 4 MiB exactly.
        exact_tag = "v" + "x" * 127
        exact = b"@VER_TAG@" * (FILLED_LIMIT // 128)
        cases = [
            ("at the limit", exact_tag, exact, True),
            ("one byte more", exact_tag, exact + b"\n", False),
            # Each \u00E9 is six bytes of a C literal: 1 MiB of template
            # would make 57 MB.
            ("a long value many times", "v" + "\u00e9" * 100, b"@VER_TAG_C@" * 95_000, False),
        ]
        other = self.make_tagged("other", template=b"@VER_TAG@\n")
        repos = {}
        for title, tag, template, _ in cases:
            repo = repos[title] = self.make_tagged(title, tag=tag, template=template)
            self.write(repo, "info.txt", b"old\n")
            self.write(repo, "small.txt.in", b"@VER_TAG@\n")
        status, out, err = self.run_verstamp(["--strict", "--template", "info.txt.in",
                                              "--template", "small.txt.in", self.root])
        self.assertEqual(status, 1, err)
        self.assertIn(self.line(f"{QUOTED_TAG}-2-g{self.short_hash(other)}".encode(), other),
                      out)
        self.assertEqual(self.read(os.path.join(other, b"info.txt")),
                         QUOTED_TAG.encode() + b"\n")
        for title, tag, template, written in cases:
            with self.subTest(title):
                repo = repos[title]
                version = f"{tag}-2-g{self.short_hash(repo)}".encode()
                output = self.read(os.path.join(repo, b"info.txt"))
                message = (b"verstamp: " + self.shown(repo)
                           + b"/info.txt.in: the file it makes would be larger than 4 MiB\n")
                if written:
                    self.assertIn(self.line(version, repo), out)
                    self.assertEqual(out.count(self.shown(repo) + EOL), 1)
                    self.assertEqual(len(output), FILLED_LIMIT)
                    self.assertNotIn(message, err_text(err))
                else:
                    self.assertIn(b"template info.txt ERROR\t" + self.shown(repo) + EOL, out)
                    self.assertEqual(output, b"old\n")
                    self.assertIn(message, err_text(err))
                self.assertEqual(self.read(os.path.join(repo, b"small.txt")),
                                 tag.encode() + b"\n")
                self.assertEqual([name for name in os.listdir(repo) if name.endswith(b".tmp")],
                                 [])

    @unittest.skipIf(ON_WINDOWS, "a Linux process's peak resident memory")
    @unittest.skipIf(os.environ.get("VERSTAMP_SANITIZED"),
                     "the sanitizers keep freed memory in quarantine")
    def test_memory_stays_bounded_whatever_a_template_would_make(self):
        # Four repositories, each with 1 MiB of template that would make 57 MB.
        for number in range(4):
            self.make_tagged(f"app{number}", tag="v" + "\u00e9" * 100,
                             template=b"@VER_TAG_C@" * 95_000)
        command, env = self.verstamp_command(["-j", "4", "--template", "info.txt.in", self.root])
        # The peak of the run alone, from a process that starts nothing else.
        measure = ("import resource, subprocess, sys\n"
                   "subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL,\n"
                   "               stderr=subprocess.DEVNULL, check=True)\n"
                   "print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)\n")
        peak_kib = int(subprocess.run([sys.executable, "-c", measure, *command], env=env,
                                      stdout=subprocess.PIPE, check=True).stdout)
        # Each job holds at most its template, the file being made and the
        # one it replaces: a few MiB.
        self.assertLess(peak_kib, 64 * 1024)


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

    def test_device_names_are_refused_on_windows_only(self):
        # On Windows these open a device: "aux.h" is AUX whatever follows,
        # and the blanks and dots after a name are dropped. Elsewhere they
        # are ordinary files.
        for template in ("CON.in", "NUL.in", "aux.h.in", "COM1.txt.in", "Lpt3.rc.in",
                         "con .h. .in", "res/Aux/app.rc.in"):
            with self.subTest(template=template):
                repo = self.make_tagged(template.replace("/", "_").replace(" ", "_"),
                                        template=b"@VER_TAG@\n", name=template)
                status, out, err = self.run_verstamp(["--template", template, self.root])
                output = os.path.join(repo, template[:-len(".in")].encode())
                if ON_WINDOWS:
                    message = (f"verstamp: --template '{template}' names a Windows device "
                               "(such as CON, NUL, AUX or COM1), not a file; try --help\n")
                    self.assertEqual((status, out, err_text(err)), (2, b"", message.encode()))
                    self.assertFalse(os.path.lexists(output))
                    self.assertFalse(os.path.lexists(os.path.join(repo, b"version.h")))
                else:
                    self.assertEqual(status, 0, err)
                    self.assertEqual(self.read(output), QUOTED_TAG.encode() + b"\n")


class TemplateQueries(StandInTree):
    """A value git is asked for beyond describe (COMMIT, the commit time)
    that git does not give: the template that uses it is not written."""

    def test_a_value_git_did_not_give_fails_the_template_that_uses_it(self):
        cases = [
            # title, template, command, its output, status, milliseconds it
            # takes, what standard error says after the template's path
            ("rev-parse failed", b"@COMMIT@\n", "rev-parse", b"", 128, None,
             b"line 1: no value for @COMMIT@: git rev-parse HEAD failed"),
            ("no hash", b"x\r\n@COMMIT_C@\n", "rev-parse", b"HEAD\n", 0, None,
             b"line 2: no value for @COMMIT_C@: git rev-parse HEAD printed no answer that "
             b"can be read"),
            ("log failed", b"@COMMIT_DATE@\n", "log", b"", 128, None,
             b"line 1: no value for @COMMIT_DATE@: " + LOG + b" failed"),
            ("no time", b"@COMMIT_TIME_T@ @COMMIT@\n", "log", b"tomorrow\n", 0, None,
             b"line 1: no value for @COMMIT_TIME_T@: " + LOG
             + b" printed no answer that can be read"),
            ("log timed out", b"@COMMIT_TIME_T@\n", "log", b"1704535200\n", 0, 5000,
             b"line 1: no value for @COMMIT_TIME_T@: " + LOG + b" did not finish within 1 s"),
        ]
        for title, template, command, output, answer_status, sleep, message in cases:
            with self.subTest(title):
                repo = self.fake_repo(title, "app", describe=b"v1-0-gabc1234\n")
                answers = {"rev-parse": b"0123456789abcdef0123456789abcdef01234567\n",
                           "log": b"1704535200\n", command: output}
                for name, content in answers.items():
                    with open(os.path.join(repo, b".git", name.encode()), "wb") as f:
                        f.write(content)
                with open(os.path.join(repo, b".git", command.encode() + b".status"), "w") as f:
                    f.write(str(answer_status))
                if sleep:
                    with open(os.path.join(repo, b".git", command.encode() + b".sleep"),
                              "w") as f:
                        f.write(str(sleep))
                for name, content in ((b"info.txt.in", template), (b"info.txt", b"old\n"),
                                      (b"tag.txt.in", b"@VER_TAG@\n")):
                    with open(os.path.join(repo, name), "wb") as f:
                        f.write(content)
                status, out, err = self.run_verstamp(
                    ["--strict", "--git-timeout", "1", "--template", "info.txt.in",
                     "--template", "tag.txt.in", self.path(title)], env=self.env)
                self.assertEqual((status, out),
                                 (1, self.line(b"v1-0-gabc1234", repo, b"template info.txt ERROR")))
                self.assertEqual(err_text(err), b"verstamp: " + self.shown(repo)
                                 + b"/info.txt.in: " + message + b"\n")
                self.assertEqual(self.read(os.path.join(repo, b"info.txt")), b"old\n")
                # A template that needs no more of git is written; the headers too.
                self.assertEqual(self.read(os.path.join(repo, b"tag.txt")), b"v1\n")
                self.headers(repo)


@unittest.skipIf(ON_WINDOWS, "POSIX descriptor limits")
@unittest.skipIf(os.environ.get("VERSTAMP_SANITIZED"),
                 "the sanitizers' own checks need descriptors (they test memory through a pipe)")
class TemplateQueriesWithFewDescriptors(Tree):
    def test_a_template_query_not_started_is_the_templates_error(self):
        """With few descriptors describe may run while the template's own
        queries cannot start: the template is not written and its line says
        so, and no git_ERROR of those queries stands before the version."""
        repo = self.make_repo("app", commits=1, tag="v1")
        os.makedirs(os.path.join(repo, b"sub"))
        with open(os.path.join(repo, b"sub", b"info.txt.in"), "wb") as f:
            f.write(b"c=@COMMIT@ t=@COMMIT_TIME_T@\n")
        # Each found template holds its folder open while the queries run:
        # more folders, a wider range of limits where describe starts and
        # the queries do not.
        held = []
        for folder in (b"held-1", b"held-2", b"held-3"):
            os.makedirs(os.path.join(repo, folder))
            with open(os.path.join(repo, folder, b"held.txt.in"), "wb") as f:
                f.write(b"@COMMIT@\n")
            held += ["--template", folder.decode() + "/held.txt.in"]
        output = os.path.join(repo, b"sub", b"info.txt")
        commit = self.git(repo, "rev-parse", "HEAD")
        version = f"v1-0-g{commit[:7]}".encode()
        not_written = 0
        for limit in range(5, 15):
            with self.subTest(limit=limit):
                with open(output, "wb") as f:
                    f.write(b"old\n")
                result = subprocess.run(
                    [self.verstamp_path(), "--strict", "--template", "sub/info.txt.in", *held,
                     self.root], env=self.run_env({}), stdout=subprocess.PIPE,
                    stderr=subprocess.PIPE, timeout=60,
                    preexec_fn=lambda n=limit: resource.setrlimit(resource.RLIMIT_NOFILE, (n, n)))
                # git_ERROR says a run of the version's query did not start:
                # it stands only before git's error or another one.
                self.assertIsNone(re.search(rb"git_ERROR(?!git_ERROR|git ERROR)", result.stdout),
                                  result.stdout)
                if version not in result.stdout:
                    continue
                if b"template sub/info.txt ERROR" in result.stdout:
                    not_written += 1
                    self.assertEqual(self.read(output), b"old\n")
                    self.assertEqual(result.returncode, 1)
                    self.assertIn(b"/sub/info.txt.in: line 1: no value for @COMMIT@: "
                                  b"git rev-parse HEAD could not be started\n", result.stderr)
                else:
                    self.assertEqual(self.read(output),
                                     f"c={commit} t={1704103200}\n".encode())
        # Some limit lets describe run and not the template's queries.
        self.assertGreater(not_written, 0)


if __name__ == "__main__":
    unittest.main()
