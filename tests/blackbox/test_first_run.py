"""A first run that finds nothing to stamp says why, and what to type."""

import os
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

    def test_a_run_that_stamps_says_nothing_more(self):
        clone = self.make_repo("clone", commits=2, tag="v1.0")
        status, out, err = self.run_verstamp(["--strict", "--include-root", clone])
        self.assertEqual((status, err), (0, b""))
        self.assertTrue(out.endswith(self.shown(clone) + EOL), out)


if __name__ == "__main__":
    unittest.main()
