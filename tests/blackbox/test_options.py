"""Options, exit statuses, SOURCE_DATE_EPOCH and files that are not
verstamp's: verstamp as a build step."""

import os
import re
import time
import unittest

from harness import EOL, ON_WINDOWS, Tree, expected_header, narrow_lines

VERSION = b"v1.2-5-gdf90fe7"
HERE = os.path.dirname(os.path.abspath(__file__))


def project_version():
    with open(os.path.join(HERE, "..", "..", "CMakeLists.txt")) as f:
        return re.search(r"project\(verstamp VERSION (\S+)", f.read())[1]


# Standard output and error are text streams on Windows.
NL = b"\r\n" if ON_WINDOWS else b"\n"
USAGE_START = b"usage: verstamp [OPTION]... ROOT" + NL
GIVE_ONE_ROOT = b"verstamp: give one ROOT; try 'verstamp --help'" + NL


class CommandLine(Tree):
    def test_options_and_statuses(self):
        repo = self.make_repo("app", commits=6, tag="v1.2")
        version_line = f"verstamp {project_version()}".encode() + NL
        cases = [
            # arguments, status, standard output (USAGE_START: how it begins), standard error
            (["-h"], 0, USAGE_START, b""),
            (["--help", "a", "b"], 0, USAGE_START, b""),
            (["-V"], 0, version_line, b""),
            (["--version"], 0, version_line, b""),
            (["--colour", self.root], 2, b"", b"verstamp: unknown option '--colour'; try --help" + NL),
            (["-x"], 2, b"", b"verstamp: unknown option '-x'; try --help" + NL),
            ([], 2, b"no path or many path", GIVE_ONE_ROOT),
            ([self.root, self.root], 2, b"no path or many path", GIVE_ONE_ROOT),
            (["--strict"], 2, b"no path or many path", GIVE_ONE_ROOT),
            # Options may follow ROOT; after "--" everything is a path.
            ([self.root, "--strict"], 0, self.line(VERSION, repo), b""),
            ([self.root, "--", "--strict"], 2, b"no path or many path", GIVE_ONE_ROOT),
            ([self.root, "--bogus"], 2, b"", b"verstamp: unknown option '--bogus'; try --help" + NL),
            (["--strict", "--", self.root], 0, self.line(VERSION, repo), b""),
        ]
        for args, status, out, err in cases:
            with self.subTest(args=args):
                got_status, got_out, got_err = self.run_verstamp(args)
                self.assertEqual((got_status, got_err), (status, err))
                if out is USAGE_START:
                    self.assertTrue(got_out.startswith(out), got_out)
                    for option in (b"--include-root", b"--strict", b"--rebuild-on-change",
                                   b"SOURCE_DATE_EPOCH"):
                        self.assertIn(option, got_out)
                else:
                    self.assertEqual(got_out, out)

    def test_options_after_root_apply_to_it(self):
        root = self.make_repo(commits=6, tag="v1.2")  # the root itself
        inner = self.make_repo("inner", commits=6, tag="v1.2")
        self.assertEqual(self.stamp(self.root, "--include-root"),
                         self.line(VERSION, inner) + self.line(VERSION, root))
        os.chmod(os.path.join(inner, b"version_mb.h"), 0o444)
        status, out, _ = self.run_verstamp([self.root, "--include-root", "--strict"],
                                           unprivileged=True)
        self.assertEqual((status, out), (1, self.line(VERSION, inner, b"create version_mb.h ERROR") +
                                         self.line(VERSION, root)))

    def test_a_root_that_looks_like_an_option_follows_the_double_dash(self):
        os.rename(self.root, os.path.join(self.tmp, "--x"))
        self.root = os.path.join(self.tmp, "--x")
        repo = self.make_repo("app", commits=6, tag="v1.2")
        self.assertEqual(self.stamp("--", "--x", cwd=self.tmp), VERSION + b"\t--x/app" + EOL)
        self.assertEqual(self.stamp("--strict", "--", "--x", cwd=self.tmp),
                         VERSION + b"\t--x/app" + EOL)
        self.assertEqual(self.run_verstamp(["--x"], cwd=self.tmp)[:2],
                         (2, b""))  # without it, an unknown option
        self.assertTrue(os.path.isfile(os.path.join(repo, b"version.h")))

    def test_nothing_is_stamped_on_a_usage_error(self):
        repo = self.make_repo("app", commits=6, tag="v1.2")
        for args in (["--bogus", self.root], [self.root, "extra"]):
            with self.subTest(args=args):
                self.assertEqual(self.run_verstamp(args)[0], 2)
                self.assertNoHeaders(repo)


class ValuesThatAreOptions(Tree):
    def test_an_option_name_given_as_a_value_is_a_usage_error(self):
        repo = self.make_repo("app", commits=6, tag="v1.2")
        cases = [
            # arguments before ROOT, the option, its value's name, the option taken
            (["--include-root", "--fallback", "--strict"], "--fallback", "TEXT", "--strict"),
            (["--fallback", "--include-root"], "--fallback", "TEXT", "--include-root"),
            (["--prune", "--strict"], "--prune", "PATTERN", "--strict"),
            (["--match", "--dirty"], "--match", "PATTERN", "--dirty"),
            (["--exclude", "-q"], "--exclude", "PATTERN", "-q"),
            (["--template", "--help"], "--template", "FILE.in", "--help"),
            (["--prune", "-j", "2"], "--prune", "PATTERN", "-j"),
            (["--match", "--"], "--match", "PATTERN", "--"),
        ]
        for args, option, value, taken in cases:
            with self.subTest(args=args):
                message = (f"verstamp: {option} needs a {value}, not the option '{taken}'; join a "
                           f"{value} that begins with -, as in {option}={taken}; try --help")
                self.assertEqual(self.run_verstamp([*args, self.root]),
                                 (2, b"", message.encode() + NL))
                self.assertNoHeaders(repo)

    def test_a_joined_value_or_one_that_is_no_option_name_is_the_value(self):
        export = os.path.join(self.tmp.encode(), b"export")
        os.mkdir(export)
        for text in ("--strict", "-rc1"):
            with self.subTest(text=text):
                joined = [f"--fallback={text}"] if text.startswith("--") else ["--fallback", text]
                status, out, err = self.run_verstamp(["--include-root", *joined, export])
                self.assertEqual((status, out, err), (0, self.line(text.encode(), export), b""))


class TemplateArgument(Tree):
    def test_a_colon_is_a_drive_or_a_stream_only_on_windows(self):
        repo = self.make_repo("app", commits=6, tag="v1.2")
        with open(os.path.join(repo, b"a:b.in"), "wb") as f:
            f.write(b"@VER_STR_LONG@\n")
        status, out, err = self.run_verstamp(["--template", "a:b.in", self.root])
        if ON_WINDOWS:
            self.assertEqual((status, out, err), (2, b"", b"verstamp: --template 'a:b.in' is not a "
                                                  b"path relative to the repository; try --help" + NL))
            self.assertNoHeaders(repo)
            return
        self.assertEqual((status, out, err), (0, self.line(VERSION, repo), b""))
        self.assertEqual(self.read(os.path.join(repo, b"a:b")), VERSION + b"\n")


class Quiet(Tree):
    def test_only_lines_with_a_message_and_all_error_output_remain(self):
        clean = self.make_repo("a-clean", commits=6, tag="v1.2")
        empty = self.make_repo("b-empty", commits=0)
        foreign = self.make_repo("c-foreign", commits=6, tag="v1.2")
        with open(os.path.join(foreign, b"version_mb.h"), "wb") as f:
            f.write(b"// the project's own\n")
        locked = self.make_repo("d-locked", commits=6, tag="v1.2")
        self.stamp()
        os.chmod(os.path.join(locked, b"version.h"), 0o444)
        later = self.make_repo("e-later", commits=6, tag="v1.2")
        status, out, err = self.run_verstamp(["--strict", self.root], unprivileged=True)
        lines = {"clean": self.line(VERSION, clean),
                 "empty": self.line(b"git ERROR", empty),
                 "foreign": self.line(VERSION, foreign, b"foreign version_mb.h ERROR"),
                 "locked": self.line(VERSION, locked, b"create version.h ERROR"),
                 "later": self.line(VERSION, later)}
        # (In the order the directories are listed.)
        shown = [line + EOL for line in out.split(EOL)[:-1]]
        self.assertEqual((status, sorted(shown)), (1, sorted(lines.values())))
        with_message = b"".join(line for line in shown
                                if line not in (lines["clean"], lines["later"]))
        self.assertTrue(err, "git says nothing of the empty repository")
        for option in ("-q", "--quiet"):
            with self.subTest(option=option):
                os.remove(os.path.join(later, b"version.h"))
                quiet = self.run_verstamp([option, "--strict", self.root], unprivileged=True)
                self.assertEqual(quiet, (1, with_message, err))
                # Quiet, not idle: the clean ones are stamped as before.
                self.assertTrue(os.path.isfile(os.path.join(later, b"version.h")))

    def test_a_clean_run_prints_nothing(self):
        repo = self.make_repo("app", commits=6, tag="v1.2")
        self.assertEqual(self.run_verstamp([self.root, "--quiet"]), (0, b"", b""))
        self.assertEqual(self.headers(repo)[0], expected_header(VERSION.decode(), "v1.2.5", 0xDF90))


class Strict(Tree):
    def test_status_one_when_a_line_shows_an_error_and_the_rest_is_stamped(self):
        good = self.make_repo("a-good", commits=6, tag="v1.2")
        empty = self.make_repo("b-empty", commits=0)
        later = self.make_repo("c-later", commits=6, tag="v1.2")
        status, out, _ = self.run_verstamp(["--strict", self.root])
        self.assertEqual(status, 1)
        for repo in (good, later):
            self.assertIn(self.line(VERSION, repo), out)
            self.assertTrue(os.path.isfile(os.path.join(repo, b"version.h")))
        self.assertIn(self.line(b"git ERROR", empty), out)
        # Without --strict the same run is a success.
        self.assertEqual(self.run_verstamp()[0], 0)

    def test_header_errors_count_and_a_clean_run_is_zero(self):
        repo = self.make_repo("app", commits=6, tag="v1.2")
        self.assertEqual(self.run_verstamp(["--strict", self.root])[0], 0)
        os.chmod(os.path.join(repo, b"version_mb.h"), 0o444)
        status, out, _ = self.run_verstamp(["--strict", self.root], unprivileged=True)
        self.assertEqual((status, out), (1, self.line(VERSION, repo,
                                                      b"create version_mb.h ERROR")))


class IncludeRoot(Tree):
    def test_root_is_stamped_last_after_nested_repositories(self):
        root = self.make_repo(commits=6, tag="v1.2")  # the root itself
        outer = self.make_repo("outer", commits=6, tag="v1.2")
        inner = self.make_repo("outer", "inner", commits=6, tag="v1.2")
        created = self.stamp_time_ns(root)
        out = self.stamp("--include-root", self.root)
        self.assertEqual(out, self.line(VERSION, inner) + self.line(VERSION, outer) +
                         self.line(VERSION, self.root.encode()))
        self.assertStampedWith(root, created)
        wide, _ = self.headers(root)
        self.assertEqual(wide, expected_header(VERSION.decode(), "v1.2.5", 0xDF90))

    def test_root_without_git_is_not_stamped(self):
        inner = self.make_repo("inner", commits=6, tag="v1.2")
        self.assertEqual(self.stamp("--include-root", self.root), self.line(VERSION, inner))
        self.assertNoHeaders(self.path())


class RebuildOnChange(Tree):
    def header_times(self, repo):
        return [os.stat(os.path.join(repo, name)).st_mtime_ns
                for name in (b"version.h", b"version_mb.h")]

    def assertWrittenNow(self, repo, created, since_ns):
        for mtime in self.header_times(repo):
            self.assertNotEqual(mtime, created)
            # File times come from the kernel's coarse clock: allow a tick.
            self.assertGreaterEqual(mtime, since_ns - 50_000_000)

    def test_new_version_keeps_the_time_of_writing(self):
        repo = self.make_repo("app", commits=6, tag="v1.2")
        created = self.stamp_time_ns(repo)
        # No headers yet: the version is new.
        before = time.time_ns()
        self.stamp("--rebuild-on-change", self.root)
        self.assertWrittenNow(repo, created, before)
        # (Windows keeps times in 100-nanosecond ticks.)
        written = [t // 100 * 100 for t in self.header_times(repo)] if ON_WINDOWS else \
            self.header_times(repo)
        # The same version again: the headers are rewritten (a new date) and
        # keep the times they have, so no build sees any time change.
        self.stamp("--rebuild-on-change", self.root, clock="2025-03-21 12:00:00")
        self.assertEqual(self.header_times(repo), written)
        self.assertIn('BUILD_DATE _T("2025-03-21")', self.headers(repo)[0])
        # A new commit is a new version.
        self.commit(repo, 7)
        before = time.time_ns()
        out = self.stamp("--rebuild-on-change", self.root)
        new_version = self.git(repo, "describe", "--tags", "--long").encode()
        self.assertEqual(out, self.line(new_version, repo))
        self.assertTrue(new_version.startswith(b"v1.2-6-g"))
        self.assertWrittenNow(repo, created, before)

    def test_each_header_is_judged_by_what_it_held(self):
        """Text changed ⇔ time of writing, for each file on its own, whatever
        the other one holds."""
        old_ns = 1_600_000_000 * 10**9
        names = (b"version.h", b"version_mb.h")
        repo = self.make_repo("app", commits=6, tag="v1.2")
        self.stamp()
        older = {name: self.read(os.path.join(repo, name)) for name in names}
        self.commit(repo, 7)
        self.stamp()
        same = {name: self.read(os.path.join(repo, name)) for name in names}
        version = self.git(repo, "describe", "--tags", "--long").encode()
        h_states = {"same": same[b"version.h"], "older": older[b"version.h"],
                    "foreign": "#pragma once\r\n".encode("utf-16-le"),
                    "read-only": older[b"version.h"], "missing": None}
        mb_states = {"same": same[b"version_mb.h"], "older": older[b"version_mb.h"],
                     "missing": None,
                     "hand-edited": same[b"version_mb.h"].replace(version, b"v1.2-9-g1234567")}
        # What each state must come to: its bytes and time kept, rewritten
        # with its time kept, or rewritten at the time of writing.
        untouched = ("foreign", "read-only")
        kept_time = ("same",)
        for h_state, h_bytes in h_states.items():
            for mb_state, mb_bytes in mb_states.items():
                with self.subTest(version_h=h_state, version_mb_h=mb_state):
                    cases = ((b"version.h", h_state, h_bytes), (b"version_mb.h", mb_state, mb_bytes))
                    for name, state, content in cases:
                        path = os.path.join(repo, name)
                        if os.path.exists(path):
                            os.chmod(path, 0o644)
                            os.remove(path)
                        if content is not None:
                            with open(path, "wb") as f:
                                f.write(content)
                            os.utime(path, ns=(old_ns, old_ns))
                            if state == "read-only":
                                os.chmod(path, 0o444)
                    before = time.time_ns()
                    status, _, err = self.run_verstamp(["--rebuild-on-change", self.root],
                                                       clock="2025-03-25 12:00:00",
                                                       unprivileged=True)
                    self.assertEqual(status, 0, err)
                    for name, state, content in cases:
                        path = os.path.join(repo, name)
                        written, mtime = self.read(path), os.stat(path).st_mtime_ns
                        if state in untouched:
                            self.assertEqual((written, mtime), (content, old_ns), name)
                            continue
                        self.assertIn(version, written.decode("utf-16-le").encode()
                                      if name == b"version.h" else written, name)
                        self.assertIn(b"2025-03-25", written.replace(b"\0", b""), name)
                        if state in kept_time:
                            self.assertEqual(mtime, old_ns, name)
                        else:
                            self.assertNotEqual(mtime, old_ns, name)
                            self.assertGreaterEqual(mtime, before - 50_000_000, name)

    def test_the_longest_version_is_found_again(self):
        """A version of 1,023 characters made mostly of quotes, each escaped,
        still counts as unchanged on the next run."""
        repo = self.make_repo("app", commits=1)
        self.git(repo, "tag", "t")
        suffix = len(self.git(repo, "describe", "--tags", "--long")) - 1  # "-0-g" and the hash
        self.git(repo, "tag", "-d", "t")
        # No file name is that long: the tag's name is a path of five parts.
        last = 1023 - suffix - 4 * 203
        tag = "/".join(['"' * 202] * 4 + ['"' * last])
        self.git(repo, "tag", tag)
        version = self.git(repo, "describe", "--tags", "--long").encode()
        if ON_WINDOWS:
            self.record_git_answers(repo)
        self.stamp("--rebuild-on-change", self.root)
        self.assertEqual(len(version), 1023)
        self.assertIn(version.replace(b'"', b'\\"'), self.read(os.path.join(repo, b"version_mb.h")))
        # (Windows keeps times in 100-nanosecond ticks.)
        times = [t // 100 * 100 for t in self.header_times(repo)] if ON_WINDOWS else \
            self.header_times(repo)
        self.stamp("--rebuild-on-change", self.root, clock="2025-03-21 12:00:00")
        self.assertEqual(self.header_times(repo), times)

    def test_back_dated_headers_stay_back_dated_while_the_version_holds(self):
        repo = self.make_repo("app", commits=6, tag="v1.2")
        created = self.stamp_time_ns(repo)
        self.stamp()
        # (Wine takes a directory's last-write time for its creation time.)
        created = self.header_times(repo)[0] if ON_WINDOWS else created
        self.stamp("--rebuild-on-change", self.root, clock="2025-03-22 12:00:00")
        self.assertStampedWith(repo, created)

    def test_without_the_option_a_new_version_is_back_dated(self):
        repo = self.make_repo("app", commits=6, tag="v1.2")
        self.stamp()
        self.commit(repo, 7)
        created = self.stamp_time_ns(repo)
        out = self.stamp()
        self.assertIn(b"v1.2-6-g", out)
        self.assertStampedWith(repo, created)


class SourceDateEpoch(Tree):
    def test_fixed_date_and_time_in_utc(self):
        repo = self.make_repo("app", commits=6, tag="v1.2")
        created = self.stamp_time_ns(repo)
        # 2023-11-14 22:13:20 UTC; already the 15th in Tokyo, whose zone and
        # the running clock are both ignored.
        self.stamp(env={"SOURCE_DATE_EPOCH": "1700000000"}, tz="Asia/Tokyo",
                   clock="2030-01-01 00:00:00")
        header = expected_header(VERSION.decode(), "v1.2.5", 0xDF90, [
            "#define ver_int 231114",
            '#define BUILD_DATEX _T("07e70b0e")',
            '#define BUILD_DATE _T("2023-11-14")',
            "#define BUILD_TIME_T 1700000000",
            "#define BUILD_YEAR 2023",
            "#define BUILD_SHORT_YEAR 23",
            "#define BUILD_MONTH 11",
        ])
        self.assertStampedWith(repo, created)
        self.assertEqual(self.read(os.path.join(repo, b"version.h")),
                         header.encode("utf-16-le"))
        self.assertEqual(self.read(os.path.join(repo, b"version_mb.h")),
                         narrow_lines(header).encode())

    def test_an_empty_value_is_as_if_it_were_not_set(self):
        """As the reproducible-builds definition has it: CI templates
        export it empty where no release date is given."""
        repo = self.make_repo("app", commits=6, tag="v1.2")
        for options in ([], ["--commit-time"]):
            with self.subTest(options=options):
                self.stamp(*options, self.root)
                unset = self.headers(repo)
                status, out, err = self.run_verstamp([*options, self.root],
                                                     env={"SOURCE_DATE_EPOCH": ""})
                self.assertEqual((status, out, err), (0, self.line(VERSION, repo), b""))
                self.assertEqual(self.headers(repo), unset)
        # The clock, or HEAD's commit time: 2024-01-06.
        self.assertIn('BUILD_DATE _T("2024-01-06")', unset[0])
        self.stamp(self.root, env={"SOURCE_DATE_EPOCH": ""})
        self.assertIn('BUILD_DATE _T("2025-03-20")', self.headers(repo)[0])

    def test_malformed_value_is_a_usage_error_and_nothing_is_written(self):
        repo = self.make_repo("app", commits=6, tag="v1.2")
        for value in ("1700000000.5", "soon", " ", "+1700000000", " 1700000000"):
            with self.subTest(value=value):
                status, out, err = self.run_verstamp(env={"SOURCE_DATE_EPOCH": value})
                self.assertEqual((status, out), (2, b""))
                self.assertIn(b"SOURCE_DATE_EPOCH", err)
                self.assertIn(value.encode(), err)
                self.assertNoHeaders(repo)


class ForeignHeaders(Tree):
    def test_project_headers_are_kept_byte_for_byte(self):
        repo = self.make_repo("app", commits=5, tag="v1.2")
        own = b"#ifndef VERSION_H\n#define VERSION_H\n#define PROJECT_VERSION \"3.1\"\n#endif\n"
        with open(os.path.join(repo, b"version.h"), "wb") as f:
            f.write(own)
        self.git(repo, "add", "version.h")
        self.commit(repo, 6)  # tracked: the project's own file
        out = self.stamp()
        version = self.git(repo, "describe", "--tags", "--long").encode()
        self.assertEqual(out, self.line(version, repo, b"foreign version.h ERROR"))
        self.assertEqual(self.read(os.path.join(repo, b"version.h")), own)
        self.assertEqual(self.git(repo, "status", "--porcelain", "--", "version.h"), "")
        self.assertIn(b"#define mb_ver_str_long", self.read(os.path.join(repo, b"version_mb.h")))

    def test_foreign_narrow_header_and_both(self):
        repo = self.make_repo("app", commits=6, tag="v1.2")
        mine = b"// generated by the project\n#define mb_VERSION 1\n"
        with open(os.path.join(repo, b"version_mb.h"), "wb") as f:
            f.write(mine)
        self.assertEqual(self.stamp(), self.line(VERSION, repo, b"foreign version_mb.h ERROR"))
        self.assertEqual(self.read(os.path.join(repo, b"version_mb.h")), mine)
        self.assertTrue(self.headers(repo)[0].startswith('#define ver_str _T("v1.2.5")'))
        # A narrow "#define ver_str" is not version.h either.
        with open(os.path.join(repo, b"version.h"), "wb") as f:
            f.write(b"#define ver_str \"mine\"\n")
        self.assertEqual(self.stamp(), self.line(
            VERSION, repo, b"foreign version.h ERRORforeign version_mb.h ERROR"))
        self.assertEqual(self.read(os.path.join(repo, b"version.h")), b"#define ver_str \"mine\"\n")

    def test_empty_file_is_taken_over(self):
        repo = self.make_repo("app", commits=6, tag="v1.2")
        for name in (b"version.h", b"version_mb.h"):
            open(os.path.join(repo, name), "wb").close()
        self.assertEqual(self.stamp(), self.line(VERSION, repo))
        self.assertTrue(self.read(os.path.join(repo, b"version_mb.h")).startswith(
            b'#define mb_ver_str "v1.2.5"'))


if __name__ == "__main__":
    unittest.main()
