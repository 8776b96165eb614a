"""A process that cannot start up: the fatal message and status 1."""

import os
import shutil
import subprocess
import unittest

from harness import ON_WINDOWS, VERSTAMP, Tree

# Runs the rest of the command line in a mount namespace of its own, where
# /dev/null is an empty read-only file: it cannot be opened for writing.
WITHOUT_DEV_NULL = r"""
mount --bind "$1" /dev/null && mount -o remount,bind,ro /dev/null || exit 99
shift
exec "$@"
"""


@unittest.skipIf(ON_WINDOWS, "the Windows start-up has no descriptors to reopen")
@unittest.skipUnless(os.geteuid() == 0 and shutil.which("unshare"),
                     "needs root and unshare for a mount namespace")
class StartUp(Tree):
    def test_closed_descriptor_that_cannot_be_reopened(self):
        self.make_repo("app", commits=6, tag="v1.2")
        stand_in = os.path.join(self.tmp, "null")
        open(stand_in, "w").close()
        command = ["unshare", "-m", "--propagation", "private", "sh", "-c", WITHOUT_DEV_NULL,
                   "sh", stand_in, os.path.abspath(VERSTAMP), self.root]
        # Standard input closed: it must be reopened before any file is.
        result = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, close_fds=True,
                                preexec_fn=lambda: os.close(0), timeout=60)
        self.assertNotEqual(result.returncode, 99, result.stderr)
        self.assertEqual((result.returncode, result.stdout),
                         (1, b"Fatal Error: cannot open /dev/null\n"))
        self.assertNoHeaders(self.path("app"))


if __name__ == "__main__":
    unittest.main()
