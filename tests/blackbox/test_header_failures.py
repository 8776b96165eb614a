"""Headers that cannot be written: the message, the other file, the rest of
the tree, and nothing lost or half-written."""

import os
import stat
import unittest

from harness import EOL, ON_WINDOWS, Tree

VERSION = b"v1.2-5-gdf90fe7"


class HeaderFailures(Tree):
    def setUp(self):
        super().setUp()
        self.repo = self.make_repo("app", commits=6, tag="v1.2")
        self.other = self.make_repo("zz-other", commits=6, tag="v1.2")
        self.version_h = os.path.join(self.repo, b"version.h")
        self.version_mb_h = os.path.join(self.repo, b"version_mb.h")

    def line_of(self, out, repo):
        lines = [line for line in out.split(EOL) if line.endswith(b"\t" + self.shown(repo))]
        self.assertEqual(len(lines), 1, out)
        return lines[0]

    def assertOtherRepositoryStamped(self, out):
        self.assertEqual(self.line_of(out, self.other), VERSION + b"\t" + self.shown(self.other))
        self.assertTrue(os.path.isfile(os.path.join(self.other, b"version_mb.h")))

    def test_read_only_existing_header(self):
        kept = '#define ver_str _T("kept")\r\n'.encode("utf-16-le")
        with open(self.version_h, "wb") as f:
            f.write(kept)
        os.chmod(self.version_h, 0o444)
        out = self.stamp(unprivileged=True)
        self.assertEqual(self.line_of(out, self.repo),
                         VERSION + b"create version.h ERROR\t" + self.shown(self.repo))
        self.assertEqual(self.read(self.version_h), kept)
        self.assertIn(b"#define mb_ver_str_long", self.read(self.version_mb_h))
        self.assertOtherRepositoryStamped(out)

    def test_header_path_that_is_a_directory(self):
        os.mkdir(self.version_mb_h)
        out = self.stamp()
        self.assertEqual(self.line_of(out, self.repo),
                         VERSION + b"create version_mb.h ERROR\t" + self.shown(self.repo))
        self.assertTrue(os.path.isdir(self.version_mb_h))
        self.assertTrue(self.read(self.version_h).decode("utf-16-le").startswith(
            '#define ver_str _T("v1.2.5")\r\n'))
        self.assertOtherRepositoryStamped(out)

    def test_header_that_is_a_link_is_not_written_through(self):
        # Headers of verstamp's own, which a run would replace, are where
        # the links point.
        self.stamp()
        victims = {}
        for name in (self.version_h, self.version_mb_h):
            victim = os.path.join(self.tmp.encode(), b"victim-" + os.path.basename(name))
            os.rename(name, victim)
            os.symlink(victim, name)
            victims[victim] = self.read(victim)
        dangling = os.path.join(self.other, b"version.h")
        os.remove(dangling)
        os.symlink(os.path.join(self.tmp.encode(), b"would-be-created"), dangling)
        out = self.stamp()
        self.assertEqual(self.line_of(out, self.repo),
                         VERSION + b"create version.h ERRORcreate version_mb.h ERROR\t" +
                         self.shown(self.repo))
        # Wine shows no trace of a link that names nothing: the header is
        # written in its place, and nothing where it pointed.
        self.assertEqual(self.line_of(out, self.other),
                         VERSION + (b"" if ON_WINDOWS else b"create version.h ERROR") + b"\t" +
                         self.shown(self.other))
        for victim, held in victims.items():
            self.assertEqual(self.read(victim), held)
        self.assertFalse(os.path.lexists(os.path.join(self.tmp, "would-be-created")))
        self.assertTrue(os.path.islink(self.version_h))
        self.assertTrue(os.path.islink(self.version_mb_h))

    @unittest.skipIf(ON_WINDOWS, "Windows file systems hold no FIFOs")
    def test_fifo_in_place_of_a_header_does_not_hang(self):
        os.mkfifo(self.version_h)
        out = self.stamp()
        self.assertEqual(self.line_of(out, self.repo),
                         VERSION + b"create version.h ERROR\t" + self.shown(self.repo))
        self.assertTrue(stat.S_ISFIFO(os.lstat(self.version_h).st_mode))

    def test_write_that_fails_keeps_the_old_header_whole_and_the_run_goes_on(self):
        previous = '#define ver_str _T("previous run")\r\n'.encode("utf-16-le")
        with open(self.version_h, "wb") as f:
            f.write(previous)
        created = self.stamp_time_ns(self.repo)
        # 512 bytes hold version_mb.h but not the UTF-16 version.h.
        out = self.stamp(file_size_limit=512)
        self.assertEqual(self.line_of(out, self.repo),
                         VERSION + b"write version.h ERROR\t" + self.shown(self.repo))
        self.assertEqual(self.read(self.version_h), previous)
        self.assertEqual(sorted(os.listdir(self.repo)), [b".git", b"version.h", b"version_mb.h"])
        mb = os.stat(self.version_mb_h)
        self.assertEqual(mb.st_mtime_ns, created)
        self.assertTrue(self.read(self.version_mb_h).endswith(b"#define mb_ver_short_int 57232\r\n"))
        # The limit holds for the whole run: the next repository meets it too.
        self.assertEqual(self.line_of(out, self.other),
                         VERSION + b"write version.h ERROR\t" + self.shown(self.other))

    def test_a_read_only_file_is_left_whoever_runs(self):
        """With every capability of root too, as CI runs: a file whose owner
        may not write it (on Windows one with the read-only attribute) is
        left as it is, and the line says so."""
        cases = [("version_mb.h", "version_mb.h", [], b"create version_mb.h ERROR"),
                 ("template output", "out.txt", ["--template", "out.txt.in"],
                  b"create out.txt ERROR"),
                 ("exclude file", ".git/info/exclude", ["--hide-headers"], b"exclude ERROR")]
        for name, file, arguments, message in cases:
            with self.subTest(name):
                repo = self.make_repo(name, commits=6, tag="v1.2")
                with open(os.path.join(repo, b"out.txt.in"), "wb") as f:
                    f.write(b"@VER_STR@\n")
                target = os.path.join(repo, *file.encode().split(b"/"))
                # A version_mb.h of verstamp's own, which it would replace.
                kept = b'#define mb_ver_str "kept"\r\n'
                with open(target, "wb") as f:
                    f.write(kept)
                os.chmod(target, 0o444)
                status, out, err = self.run_verstamp([*arguments, "--include-root", self.path(name)])
                self.assertEqual(status, 0, err)
                self.assertEqual(self.line_of(out, repo), VERSION + message + b"\t" + self.shown(repo))
                self.assertEqual(self.read(target), kept)
                self.assertEqual(stat.S_IMODE(os.stat(target).st_mode), 0o444)
                if file == ".git/info/exclude":
                    self.assertEqual(err.replace(b"\r", b""),
                                     b"verstamp: " + self.shown(repo) +
                                     b": the headers are not listed in git's exclude file: "
                                     b"info/exclude is not replaced: read-only\n")

    @unittest.skipIf(ON_WINDOWS, "POSIX modes")
    def test_a_read_only_folder_and_an_unreadable_header_whoever_runs(self):
        """With every capability of root too: a folder whose owner may not
        write it takes no header, and a header its owner may not read is
        not replaced, as for any user."""
        cases = [("read-only folder", None, 0o555,
                  b"create version.h ERRORcreate version_mb.h ERROR"),
                 ("unreadable header", "version_mb.h", 0o200, b"create version_mb.h ERROR")]
        for name, file, mode, message in cases:
            with self.subTest(name):
                repo = self.make_repo(name, commits=6, tag="v1.2")
                self.stamp("--include-root", self.path(name))
                before = {header: self.read(os.path.join(repo, header))
                          for header in (b"version.h", b"version_mb.h")}
                self.commit(repo, 7)
                target = repo if file is None else os.path.join(repo, file.encode())
                os.chmod(target, mode)
                status, out, err = self.run_verstamp(["--include-root", self.path(name)])
                os.chmod(target, 0o755)
                self.assertEqual(status, 0, err)
                self.assertEqual(self.line_of(out, repo),
                                 b"v1.2-6-g" + self.git(repo, "rev-parse", "--short=7",
                                                         "HEAD").encode() + message + b"\t" +
                                 self.shown(repo))
                kept = before if file is None else {file.encode(): before[file.encode()]}
                for header, text in kept.items():
                    self.assertEqual(self.read(os.path.join(repo, header)), text, header)

    @unittest.skipIf(ON_WINDOWS or os.geteuid() != 0, "only root may give a file to another user")
    def test_a_file_replaced_as_root_keeps_its_owner(self):
        with open(os.path.join(self.repo, b"out.txt.in"), "wb") as f:
            f.write(b"@VER_STR@\n")
        exclude = os.path.join(self.repo, b".git", b"info", b"exclude")
        arguments = ["--template", "out.txt.in", "--hide-headers", self.root]
        self.stamp(*arguments)
        replaced = [self.version_h, self.version_mb_h, os.path.join(self.repo, b"out.txt"), exclude]
        with open(exclude, "wb") as f:
            f.write(b"# another user's\n")
        for path in replaced:
            os.chown(path, 4321, 4322)
            os.chmod(path, 0o664)
        out = self.stamp(*arguments, clock="@2025-06-01 12:00:00")
        self.assertNotIn(b"ERROR", out)
        self.assertTrue(self.read(exclude).startswith(b"# another user's\n/version.h"))
        for path in replaced:
            info = os.stat(path)
            self.assertEqual((info.st_uid, info.st_gid, stat.S_IMODE(info.st_mode)),
                             (4321, 4322, 0o664), path)

    def test_nothing_writable_at_all(self):
        os.chmod(self.repo, 0o555)
        out = self.stamp(unprivileged=True)
        self.assertEqual(self.line_of(out, self.repo),
                         VERSION + b"create version.h ERRORcreate version_mb.h ERROR\t" +
                         self.shown(self.repo))
        self.assertOtherRepositoryStamped(out)


if __name__ == "__main__":
    unittest.main()
