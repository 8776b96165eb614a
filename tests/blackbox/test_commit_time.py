"""--commit-time: the date and time lines from HEAD's committer time, the
same for the same commit whatever the clock and the time zone."""

import os
import unittest

from harness import ON_WINDOWS, StandInTree, Tree, expected_header, narrow_lines

# Standard error is a text stream on Windows.
NL = b"\r\n" if ON_WINDOWS else b"\n"

# The fixture's commit 6: 2024-01-06 10:00:00 UTC, already 7 January in a
# zone fourteen hours east.
COMMIT_6_LINES = [
    "#define ver_int 240106",
    '#define BUILD_DATEX _T("07e80106")',
    '#define BUILD_DATE _T("2024-01-06")',
    "#define BUILD_TIME_T 1704535200",
    "#define BUILD_YEAR 2024",
    "#define BUILD_SHORT_YEAR 24",
    "#define BUILD_MONTH 1",
]
FAR_EAST = "Pacific/Kiritimati"


def unread_message(shown_repo):
    return b"verstamp: " + shown_repo + b": HEAD's commit time cannot be read; the clock is used" + NL


class CommitTime(Tree):
    def test_the_same_commit_gives_the_same_headers_under_any_clock(self):
        tagged = self.make_repo("tagged", commits=6, tag="v1.2")
        untagged = self.make_repo("untagged", commits=6)
        cases = [
            # repository, version, ver_str, ver_short_int
            (tagged, "v1.2-5-gdf90fe7", "v1.2.5", 0xDF90),
            (untagged, "df90fe7", None, 0xDF90),
        ]
        runs = []
        for clock in ("2025-03-20 12:00:00", "2031-07-01 23:30:00"):
            status, out, err = self.run_verstamp(["--commit-time", self.root], clock=clock,
                                                 tz=FAR_EAST)
            self.assertEqual((status, err), (0, b""))
            runs.append([self.read(os.path.join(repo, name)) for repo, *_ in cases
                         for name in (b"version.h", b"version_mb.h")])
        self.assertEqual(runs[0], runs[1])
        for repo, version, dotted, short_int in cases:
            with self.subTest(version):
                wide, narrow = self.headers(repo)
                header = expected_header(version, dotted, short_int, COMMIT_6_LINES)
                self.assertEqual(wide, header)
                self.assertEqual(narrow, narrow_lines(header).encode())

    def test_source_date_epoch_wins(self):
        repo = self.make_repo("app", commits=6, tag="v1.2")
        env = {"SOURCE_DATE_EPOCH": "1000000000"}
        self.stamp(env=env, clock=None)
        without = self.headers(repo)
        self.stamp("--commit-time", self.root, env=env, clock=None, tz=FAR_EAST)
        self.assertEqual(self.headers(repo), without)
        self.assertIn("#define BUILD_TIME_T 1000000000\r\n", without[0])

    def test_a_head_that_cannot_be_read_keeps_the_clock(self):
        broken = self.make_repo("one", "broken", commits=6)
        # HEAD names a commit whose object is gone: rev-parse still gives
        # the hash, describe and log cannot read it.
        commit = self.git(broken, "rev-parse", "HEAD")
        os.remove(os.path.join(broken, b".git", b"objects", commit[:2].encode(),
                               commit[2:].encode()))
        if ON_WINDOWS:
            self.record_git_answers(broken)
        status, out, err = self.run_verstamp(["--commit-time", self.path("one")])
        self.assertEqual((status, out), (0, self.line(b"df90fe7", broken)))
        self.assertEqual(self.headers(broken)[0], expected_header("df90fe7", None, 0xDF90))
        self.assertEqual(err, unread_message(self.shown(broken)))

    def test_a_repository_without_a_commit_gets_no_headers_and_no_clock(self):
        empty = self.make_repo("empty", commits=0)
        status, out, err = self.run_verstamp(["--commit-time", self.root])
        self.assertEqual((status, out), (0, self.line(b"git ERROR", empty)))
        self.assertNoHeaders(empty)
        # rev-parse's complaint only: no clock is used, and none is named.
        self.assertIn(b"HEAD", err)
        self.assertNotIn(b"commit time", err)


class CommitTimeQuery(StandInTree):
    """What git is asked, and how its answer is read, with a stand-in git."""

    def test_one_more_git_run_only_with_the_option(self):
        describe = "describe --tags --long"
        log = "log -1 --no-show-signature --format=%ct HEAD"
        cases = [
            # name, options, environment, log answer, log status, git runs,
            # BUILD_TIME_T, whether the clock is said to be used
            ("clock", [], {}, b"1704535200\n", 0, [describe], 1742472000, False),
            ("commit time", ["--commit-time"], {}, b"1704535200\n", 0, [describe, log],
             1704535200, False),
            ("before 1970", ["--commit-time"], {}, b"-86400\n", 0, [describe, log], -86400, False),
            ("SOURCE_DATE_EPOCH", ["--commit-time"], {"SOURCE_DATE_EPOCH": "5"}, b"1704535200\n",
             0, [describe], 5, False),
            ("log failed", ["--commit-time"], {}, b"1704535200\n", 128, [describe, log],
             1742472000, True),
            ("not a time", ["--commit-time"], {}, b"tomorrow\n", 0, [describe, log], 1742472000,
             True),
            ("beyond 9999", ["--commit-time"], {}, b"253402300800\n", 0, [describe, log],
             1742472000, True),
        ]
        for name, options, env, answer, answer_status, runs, seconds, unread in cases:
            with self.subTest(name):
                repo = self.fake_repo(name, "app", describe=b"v1-0-gabc1234\n")
                with open(os.path.join(repo, b".git", b"log"), "wb") as f:
                    f.write(answer)
                with open(os.path.join(repo, b".git", b"log.status"), "w") as f:
                    f.write(str(answer_status))
                if os.path.exists(self.log):
                    os.remove(self.log)
                status, out, err = self.run_verstamp([*options, self.path(name)],
                                                     env={**self.env, **env})
                self.assertEqual((status, out), (0, self.line(b"v1-0-gabc1234", repo)))
                self.assertEqual(self.calls(), [f"{repo.decode()}|{run}" for run in runs])
                self.assertIn(f"#define BUILD_TIME_T {seconds}\r\n", self.headers(repo)[0])
                self.assertEqual(err, unread_message(self.shown(repo)) if unread else b"")

    def test_the_clock_and_a_template_share_one_answer(self):
        # With --commit-time, a template's COMMIT_TIME_T is the answer the
        # clock was read from: git is asked once, whether it answered or not;
        # with no answer the template is not written (None).
        describe = "describe --tags --long"
        log = "log -1 --no-show-signature --format=%ct HEAD"
        cases = [
            # name, options, log status, git runs, the template's text
            ("template only", [], 0, [describe, log], b"1704535200 2024-01-06\n"),
            ("with the clock", ["--commit-time"], 0, [describe, log], b"1704535200 2024-01-06\n"),
            ("log failed", ["--commit-time"], 128, [describe, log], None),
        ]
        for name, options, answer_status, runs, text in cases:
            with self.subTest(name):
                repo = self.fake_repo(name, "app", describe=b"v1-0-gabc1234\n")
                with open(os.path.join(repo, b".git", b"log"), "wb") as f:
                    f.write(b"1704535200\n")
                with open(os.path.join(repo, b".git", b"log.status"), "w") as f:
                    f.write(str(answer_status))
                with open(os.path.join(repo, b"time.txt.in"), "wb") as f:
                    f.write(b"@COMMIT_TIME_T@ @COMMIT_DATE@\n")
                if os.path.exists(self.log):
                    os.remove(self.log)
                status, out, err = self.run_verstamp(
                    [*options, "--template", "time.txt.in", self.path(name)], env=self.env)
                self.assertEqual(status, 0, err)
                self.assertEqual(self.calls(), [f"{repo.decode()}|{run}" for run in runs])
                output = os.path.join(repo, b"time.txt")
                if text is None:
                    self.assertEqual(out, self.line(b"v1-0-gabc1234", repo,
                                                    b"template time.txt ERROR"))
                    self.assertFalse(os.path.lexists(output))
                else:
                    with open(output, "rb") as f:
                        self.assertEqual(f.read(), text)


if __name__ == "__main__":
    unittest.main()
