"""Shared pieces of the end-to-end suite: where the build under test and its
packages are, a sample project made in a real git repository, and readers
for what builds leave behind.

The suite builds on the black-box suite's harness (tests/blackbox), whose
Tree gives each test a fresh folder and repositories with fixed identities
and dates; under Wine (VERSTAMP_WINE) it also records git's answers for the
stand-in git.exe."""

import contextlib
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "blackbox"))

import harness  # noqa: E402  (found through the path set above)

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_DIR = os.environ.get("VERSTAMP_SOURCE_DIR") or os.path.normpath(
    os.path.join(HERE, "..", ".."))
BUILD_DIR = os.environ.get("VERSTAMP_BUILD_DIR") or os.path.join(SOURCE_DIR, "build", "native")
PACKAGES = os.environ.get("VERSTAMP_PACKAGES") or os.path.join(BUILD_DIR, "packages")
VERSTAMP = os.environ.get("VERSTAMP") or os.path.join(BUILD_DIR, "verstamp")
CMAKE = os.environ.get("CMAKE_COMMAND") or shutil.which("cmake")
CTEST = os.path.join(os.path.dirname(CMAKE), "ctest")
SAMPLE_CXX = os.environ.get("SAMPLE_CXX") or "c++"
MINGW_CXX = os.environ.get("MINGW_CXX")
README = os.path.join(SOURCE_DIR, "README.md")
MAN_PAGE = os.path.join(SOURCE_DIR, "doc", "verstamp.1")


def project_version():
    """The version the build was configured with, as CMake has it."""
    version = os.environ.get("VERSTAMP_VERSION")
    if version:
        return version
    with open(os.path.join(BUILD_DIR, "CMakeCache.txt")) as f:
        return re.search(r"^CMAKE_PROJECT_VERSION:STATIC=(.*)$", f.read(), re.M)[1]


def run(command, **kwargs):
    """Runs a command, fails with its output when it fails, returns stdout."""
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            stdin=subprocess.DEVNULL, **kwargs)
    if result.returncode != 0:
        raise AssertionError(f"{command} exited with {result.returncode}:\n"
                             + result.stdout.decode(errors="replace")[-4000:])
    return result.stdout.decode(errors="replace")


def readme_block(marker):
    """The fenced block that follows `<!-- e2e: marker -->` in the README: the
    recipes the README shows are the ones the suite builds."""
    with open(README) as f:
        text = f.read()
    match = re.search(r"<!-- e2e: " + re.escape(marker) + r" -->\s*```\w*\n(.*?)```", text, re.S)
    if match is None:
        raise AssertionError(f"README.md has no block marked e2e: {marker}")
    return match[1]


def packages_of_this_version():
    """The files in the packages' folder that carry the project's version
    (packages of an earlier version may still stand there)."""
    version = project_version()
    return [name for name in os.listdir(PACKAGES)
            if os.path.isfile(os.path.join(PACKAGES, name))
            and re.search(r"[-_]" + re.escape(version) + r"[-_]", name)]


def sha256_of(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


# Finds the package below a prefix as a consumer would, and shows what it got.
PACKAGE_PROBE = """cmake_minimum_required(VERSION 3.25)
project(probe LANGUAGES NONE)
find_package(verstamp {version} EXACT CONFIG REQUIRED)
get_target_property(location verstamp::verstamp IMPORTED_LOCATION)
message(STATUS "location=${{location}}")
if(NOT COMMAND verstamp_stamp)
  message(FATAL_ERROR "verstamp_stamp is not defined")
endif()
"""


def imported_location(tree, prefix, version):
    """Where find_package(verstamp) with `prefix` says verstamp::verstamp is."""
    probe = os.path.join(tree.tmp, "probe")
    os.mkdir(probe)
    with open(os.path.join(probe, "CMakeLists.txt"), "w") as f:
        f.write(PACKAGE_PROBE.format(version=version))
    out = run([CMAKE, "-S", probe, "-B", os.path.join(probe, "build"),
               f"-DCMAKE_PREFIX_PATH={prefix}"])
    return re.search(r"^-- location=(.*)$", out, re.M)[1]


# The sample: main.cpp prints the version from version_mb.h; other.cpp does
# not include it, so a rebuild that touches it was caused by something else.
MAIN_CPP = """#include <cstdio>

#include "version_mb.h"

int Other();

int main() {
  std::puts(mb_ver_str_long);
  return Other();
}
"""
OTHER_CPP = "int Other() { return 0; }\n"
GITIGNORE = "/version.h\n/version_mb.h\n/app\n*.o\n"
# Source times lie an hour back: every object a build writes is newer than
# its sources whatever the file system's time resolution, without sleeps.
SOURCE_AGE_SECONDS = 3600


class Sample:
    """A sample project in a real git repository of the test's Tree, tagged
    v1.4 on its first commit, with main.cpp and other.cpp in `source_folder`
    (its root by default). Its root is the repository itself, so it is
    stamped with --include-root."""

    TAG = "v1.4"

    def __init__(self, tree, name="sample", files=None, source_folder=""):
        self.tree = tree
        self.path = os.fsdecode(tree.path(name))
        os.makedirs(self.path)
        files = {os.path.join(source_folder, "main.cpp"): MAIN_CPP,
                 os.path.join(source_folder, "other.cpp"): OTHER_CPP,
                 ".gitignore": GITIGNORE, **(files or {})}
        past = time.time() - SOURCE_AGE_SECONDS
        for name, content in files.items():
            file = os.path.join(self.path, name)
            os.makedirs(os.path.dirname(file), exist_ok=True)
            with open(file, "wb") as f:
                f.write(content if isinstance(content, bytes) else content.encode())
            os.utime(file, (past, past))
        tree.make_repo(self.path, commits=0)
        tree.git(self.path, "add", "-A")
        self.commits = 0
        self.commit()
        tree.git(self.path, "tag", self.TAG)
        if harness.ON_WINDOWS:
            tree.record_git_answers(self.path.encode())

    def commit(self):
        """A new commit (with fixed dates), so that the version changes."""
        self.commits += 1
        self.tree.commit(os.fsencode(self.path), self.commits)

    def describe(self):
        """What real git says of the sample: the version it must print."""
        return self.tree.git(self.path, "describe", "--tags", "--long")


class BrokenGit:
    """Ways a build meets git failing in `repository`, each a context in which
    git fails there and after which it is mended: (its name, the context,
    what git or verstamp says then). `env` is the build's environment, whose
    PATH one of them empties of git. Another user's repository only where
    this user may give it away; git then refuses it for its ownership."""

    def __init__(self, repository, env):
        self.repository = repository
        self.env = env
        self.head = os.path.join(repository, ".git", "HEAD")

    def cases(self):
        cases = [("a broken HEAD", self.broken_head, "not a git repository"),
                 ("no git on PATH", self.no_git, "verstamp: git was not found on PATH")]
        if os.geteuid() == 0:
            cases.append(("another user's repository", self.given_away,
                          "detected dubious ownership"))
        return cases

    @contextlib.contextmanager
    def broken_head(self):
        with open(self.head, "rb") as f:
            kept = f.read()
        with open(self.head, "wb") as f:
            f.write(b"garbage\n")
        try:
            yield
        finally:
            with open(self.head, "wb") as f:
                f.write(kept)

    @contextlib.contextmanager
    def no_git(self):
        # The build's tools are named by their full paths, but for the shell
        # that xbuild's Exec looks for: PATH holds that alone.
        folder = tempfile.mkdtemp(prefix="verstamp-no-git-")
        os.symlink(shutil.which("sh"), os.path.join(folder, "sh"))
        kept = self.env.get("PATH")
        self.env["PATH"] = folder
        try:
            yield
        finally:
            self.env["PATH"] = kept
            shutil.rmtree(folder)

    @contextlib.contextmanager
    def given_away(self):
        self._chown(65534)
        try:
            yield
        finally:
            self._chown(0)

    def _chown(self, uid):
        for dirpath, _, names in os.walk(self.repository):
            for name in [".", *names]:
                os.chown(os.path.join(dirpath, name), uid, -1)


def output_times(build_dir, program):
    """Modification times of every object file below build_dir and of the
    program, by path relative to build_dir: what a build that compiles or
    links anything changes."""
    times = {}
    for dirpath, _, filenames in os.walk(build_dir):
        for name in filenames:
            if name.endswith((".o", ".obj")) or os.path.join(dirpath, name) == program:
                path = os.path.join(dirpath, name)
                times[os.path.relpath(path, build_dir)] = os.stat(path).st_mtime_ns
    return times


def changed(before, after):
    """The paths whose times differ between two output_times readings, and
    the ones that came or went."""
    return {path for path in before.keys() | after.keys() if before.get(path) != after.get(path)}
