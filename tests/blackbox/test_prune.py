"""--prune: directories left out of the walk by name or by path, with the
repositories inside them."""

import os
import unittest

from harness import EOL, ON_WINDOWS, Tree

REPOSITORIES = [
    "app",
    "app/build/_deps/dep-src",
    "app/vendor/lib",
    "build/x",
    "tools/Build",
    "docs/root",
]


class Prune(Tree):
    def stamped(self, args):
        status, out, err = self.run_verstamp(args)
        self.assertEqual((status, err), (0, b""), out)
        root = self.shown(self.root.encode()) + b"/"
        paths = set()
        for line in out.split(EOL)[:-1]:
            path = line.split(b"\t", 1)[1]
            paths.add("." if path == root[:-1] else path[len(root):].decode())
        return paths

    def test_patterns_by_name_and_by_path(self):
        for repository in REPOSITORIES:
            self.make_repo(*repository.split("/"), tag="v1")
        everything = set(REPOSITORIES)
        # Windows compares names without case, as its file systems do.
        build_dirs = {"app/build/_deps/dep-src", "build/x"} | ({"tools/Build"} if ON_WINDOWS else set())
        cases = [
            # the --prune arguments, the repositories left out
            (["build"], build_dirs),
            (["--prune=/build"], {"build/x"}),
            (["--prune=build/"], {"build/x"}),
            (["--prune=app/build"], {"app/build/_deps/dep-src"}),
            (["--prune=*/build"],
             {"app/build/_deps/dep-src"} | ({"tools/Build"} if ON_WINDOWS else set())),
            (["--prune=app/*/lib"], {"app/vendor/lib"}),
            (["_deps"], {"app/build/_deps/dep-src"}),
            # A repository pruned by its own name, and one inside a pruned one.
            (["lib"], {"app/vendor/lib"}),
            (["app"], {"app", "app/build/_deps/dep-src", "app/vendor/lib"}),
            (["b?il[a-d]"], build_dirs),
            (["[!a]*"], everything - {"app"}),
            (["vendor", "--prune=/build"], {"app/vendor/lib", "build/x"}),
            (["nothing*here"], set()),
            # The root itself is never pruned, whatever its name.
            (["root"], {"docs/root"}),
        ]
        for patterns, left_out in cases:
            args = ["--include-root"]
            for pattern in patterns:
                args += [pattern] if pattern.startswith("--") else ["--prune", pattern]
            with self.subTest(patterns=patterns):
                expected = everything - left_out
                self.assertEqual(self.stamped(args + ["-j", "1", self.root]), expected)
                # Many walking threads prune the same.
                self.assertEqual(self.stamped(args + ["-j", "8", self.root]), expected)

    def test_a_pruned_repository_gets_no_headers(self):
        self.make_repo("app", tag="v1")
        lib = self.make_repo("app", "vendor", "lib", tag="v1")
        self.assertEqual(self.stamped(["--prune", "vendor", self.root]), {"app"})
        self.assertNoHeaders(lib)
        self.assertTrue(os.path.exists(self.path("app", "version.h")))

    def test_a_pattern_that_names_nothing_is_refused(self):
        for pattern in ("", "/", "."):
            with self.subTest(pattern=pattern):
                status, out, err = self.run_verstamp([f"--prune={pattern}", self.root])
                self.assertEqual(status, 2)
                self.assertIn(b"--prune", err)


if __name__ == "__main__":
    unittest.main()
