"""A first run that finds nothing to stamp says why, and what to type."""

import os
import subprocess
import unittest

from harness import EOL, ON_WINDOWS, Tree, windows_path

NL = b"\r\n" if ON_WINDOWS else b"\n"


class NothingStamped(Tree):
    def absolute(self, path):
        """A directory's absolute path as verstamp reports one it found."""
        return windows_path(path).replace(b"/", b"\\") if ON_WINDOWS else path

    def test_a_run_that_stamps_nothing_says_why(self):
        clone = self.make_repo("clone", commits=2, tag="v1.0")
        inside = os.path.join(clone, b"test")
        os.mkdir(inside)
        plain = self.path("plain")
        os.mkdir(plain)
        shown = self.shown
        cases = [
            # arguments, working directory, standard error
            ([clone], None,
             b"verstamp: " + shown(clone) + b" is a git working tree; add --include-root to stamp it too"),
            ([plain], None, b"verstamp: no git working tree in or below " + shown(plain)),
            (["--include-root", inside], None,
             b"verstamp: no git working tree in or below " + shown(inside) + b" (" + shown(inside) +
             b" lies inside the working tree " + self.absolute(clone) +
             b": run verstamp --include-root " + self.absolute(clone) + b")"),
            # From a subdirectory of a clone, as a new user types it.
            (["--include-root", "."], inside,
             b"verstamp: no git working tree in or below . (. lies inside the working tree " +
             self.absolute(clone) + b": run verstamp --include-root " + self.absolute(clone) + b")"),
        ]
        for args, cwd, err in cases:
            for strict in (False, True):
                with self.subTest(args=args, strict=strict):
                    status, out, got_err = self.run_verstamp(
                        (["--strict"] if strict else []) + args, cwd=cwd)
                    # Standard output is as it was: nothing was stamped.
                    self.assertEqual((status, out, got_err), (1 if strict else 0, b"", err + NL))
        self.assertNoHeaders(clone)
        self.assertNoHeaders(inside)

    def test_the_command_to_type_works_when_pasted(self):
        # A working tree whose path the shell would split or read: the
        # command is printed quoted as this platform's shell reads it back.
        name = "my clone (it's)"
        clone = self.make_repo(name, commits=2, tag="v1.0")
        inside = os.path.join(clone, b"test")
        os.mkdir(inside)
        status, out, err = self.run_verstamp(["--include-root", "."], cwd=inside)
        self.assertEqual((status, out), (0, b""))
        command = err.rstrip(b"\r\n").rpartition(b": run ")[2][:-1]
        absolute = self.absolute(clone)
        if ON_WINDOWS:
            self.assertEqual(command, b'verstamp --include-root "' + absolute + b'"')
            return
        self.assertEqual(command, b"verstamp --include-root '" + absolute.replace(
            b"'", b"'\\''") + b"'")
        # Pasted into a shell, it stamps that working tree.
        shell = subprocess.run(["sh", "-c", command], cwd=self.tmp, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE,
                               env={**self.run_env({}), "PATH": os.path.dirname(
                                   self.verstamp_path()) + ":" + os.environ["PATH"]})
        self.assertEqual(shell.returncode, 0, shell.stderr)
        self.assertTrue(shell.stdout.endswith(b"\t" + clone + EOL), shell.stdout)
        self.assertIn('ver_str_long _T("v1.0-1-g', self.headers(clone)[0])

    def test_a_run_that_stamps_says_nothing_more(self):
        clone = self.make_repo("clone", commits=2, tag="v1.0")
        status, out, err = self.run_verstamp(["--strict", "--include-root", clone])
        self.assertEqual((status, err), (0, b""))
        self.assertTrue(out.endswith(self.shown(clone) + EOL), out)


if __name__ == "__main__":
    unittest.main()
