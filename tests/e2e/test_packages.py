"""The Linux packages of the `package` target and `cmake --install`: what
each holds and where, the .deb's control fields, the checksums beside the
packages, and the program and CMake package they hold, unpacked into a
folder of the test's own, run for real."""

import gzip
import os
import platform
import re
import shutil
import stat
import subprocess
import sys
import tarfile
import unittest

import e2e
import harness

# What every install holds, by path below its prefix, and the source file
# it is (a path ending in .gz: that file compressed).
LAYOUT = {
    "bin/verstamp": None,
    "share/man/man1/verstamp.1.gz": "doc/verstamp.1",
    "share/doc/verstamp/README.md": "README.md",
    "share/doc/verstamp/LICENSE": "LICENSE",
    "share/doc/verstamp/changelog.gz": "doc/changelog",
    "share/doc/verstamp/copyright": None,
    "lib/cmake/verstamp/verstampConfig.cmake": None,
    "lib/cmake/verstamp/verstampConfigVersion.cmake": None,
    "lib/cmake/verstamp/verstamp_stamp.cmake": "cmake/verstamp_stamp.cmake",
}
EXECUTABLES = {"bin/verstamp"}

VERSION = e2e.project_version()
DEB_ARCHITECTURE = subprocess.run(["dpkg", "--print-architecture"], stdout=subprocess.PIPE,
                                  check=True).stdout.decode().strip()
DEB = os.path.join(e2e.PACKAGES, f"verstamp_{VERSION}_{DEB_ARCHITECTURE}.deb")
TARBALL_TOP = f"verstamp-{VERSION}-linux-{platform.machine()}"
TARBALL = os.path.join(e2e.PACKAGES, TARBALL_TOP + ".tar.gz")

class Unpacked:
    """Checks of one way of installing, unpacked into self.prefix."""

    def unpack(self, destination):
        """Puts the install below `destination`; returns its prefix."""
        raise NotImplementedError

    def setUp(self):
        super().setUp()
        self.prefix = self.unpack(os.path.join(self.tmp, "unpacked"))

    def test_it_holds_the_program_man_page_docs_and_cmake_package(self):
        files = {}
        for dirpath, _, names in os.walk(self.prefix):
            for name in names:
                path = os.path.join(dirpath, name)
                files[os.path.relpath(path, self.prefix)] = os.lstat(path).st_mode
        self.assertEqual(set(files), set(LAYOUT))
        for path, mode in files.items():
            with self.subTest(path=path):
                self.assertTrue(stat.S_ISREG(mode))
                self.assertEqual(bool(mode & stat.S_IXUSR), path in EXECUTABLES)

    def test_the_documents_are_the_project_s_own(self):
        for path, source in LAYOUT.items():
            if source is None:
                continue
            with self.subTest(path=path):
                installed = self.read(os.path.join(self.prefix, path))
                if path.endswith(".gz"):
                    # As Debian's policy asks: the most compression, and no
                    # name or time in the header, so the bytes are
                    # reproducible (RFC 1952: FLG, MTIME, XFL).
                    self.assertEqual((installed[3], installed[4:8], installed[8]),
                                     (0, b"\0\0\0\0", 2))
                    installed = gzip.decompress(installed)
                self.assertEqual(installed, self.read(os.path.join(e2e.SOURCE_DIR, source)))

    def test_the_copyright_file_holds_the_licence_in_debian_s_format(self):
        with open(os.path.join(self.prefix, "share/doc/verstamp/copyright")) as f:
            copyright_text = f.read()
        with open(os.path.join(e2e.SOURCE_DIR, "LICENSE")) as f:
            title, holder_line, licence = f.read().split("\n\n", 2)
        self.assertEqual(title, "MIT License")
        header, files = copyright_text.split("\n\n")
        self.assertEqual(header, "Format: https://www.debian.org/doc/packaging-manuals/"
                                 "copyright-format/1.0/\nUpstream-Name: verstamp")
        fields = re.match(r"Files: \*\nCopyright: (.*)\nLicense: Expat\n((?: .*\n)+)$", files)
        self.assertIsNotNone(fields, files)
        self.assertEqual("Copyright (c) " + fields[1], holder_line)
        # Continuation lines: one space in, an empty line written " .".
        text = "".join(line[1:] if line != " .\n" else "\n"
                       for line in fields[2].splitlines(keepends=True))
        self.assertEqual(text, licence)

    def test_the_program_prints_the_project_version(self):
        program = os.path.join(self.prefix, "bin", "verstamp")
        self.assertEqual(e2e.run([program, "--version"]), f"verstamp {VERSION}\n")

    def test_the_program_stamps_a_tree(self):
        repo = os.fsdecode(self.make_repo("app", commits=3, tag="v2.0", tag_after=2))
        version = self.git(repo, "describe", "--tags", "--long")
        self.assertTrue(version.startswith("v2.0-1-g"), version)
        out = e2e.run([os.path.join(self.prefix, "bin", "verstamp"), self.root], env=self.git_env)
        self.assertEqual(out, f"{version}\t{repo}\r\n")
        wide, narrow = self.headers(repo.encode())
        self.assertIn(f'#define ver_str_long _T("{version}")\r\n', wide)
        self.assertIn(f'#define mb_ver_str_long "{version}"\r\n'.encode(), narrow)

    def test_its_cmake_package_finds_its_own_program(self):
        # Wherever the package was unpacked: the config finds the program
        # relative to itself, not where it was built or meant to go.
        self.assertEqual(e2e.imported_location(self, self.prefix, VERSION),
                         os.path.join(self.prefix, "bin", "verstamp"))


class CMakeInstall(Unpacked, harness.Tree):
    def unpack(self, destination):
        e2e.run([e2e.CMAKE, "--install", e2e.BUILD_DIR, "--prefix", destination])
        return destination


class DebianPackage(Unpacked, harness.Tree):
    def unpack(self, destination):
        e2e.run(["dpkg-deb", "-x", DEB, destination])
        return os.path.join(destination, "usr")

    def test_its_control_fields(self):
        self.assertIn("Package: verstamp", e2e.run(["dpkg-deb", "--info", DEB]))
        expected = {"Package": "verstamp", "Version": VERSION, "Architecture": DEB_ARCHITECTURE,
                    "Section": "devel", "Priority": "optional"}
        for field, value in expected.items():
            with self.subTest(field=field):
                self.assertEqual(e2e.run(["dpkg-deb", "--field", DEB, field]).strip(), value)
        maintainer = e2e.run(["dpkg-deb", "--field", DEB, "Maintainer"]).strip()
        self.assertRegex(maintainer, r"^[^<>]+ <[^<>@\s]+@[^<>@\s]+>$")
        depends = [entry.split()[0] for entry in
                   e2e.run(["dpkg-deb", "--field", DEB, "Depends"]).strip().split(", ")]
        for package in ("git", "libc6", "libstdc++6"):
            self.assertIn(package, depends)
        summary, *description = e2e.run(["dpkg-deb", "--field", DEB, "Description"]).splitlines()
        self.assertIn("git", summary)
        self.assertTrue(description, "no long description")
        for line in description:
            self.assertLessEqual(len(line), 80, line)

    def test_its_listing_names_each_file_below_usr_owned_by_root(self):
        listed = {}
        for line in e2e.run(["dpkg-deb", "--contents", DEB]).splitlines():
            mode, owner, _, _, _, path = line.split(maxsplit=5)
            self.assertEqual(owner, "root/root", line)
            if not mode.startswith("d"):
                listed[path] = mode
        self.assertEqual(listed, {"./usr/" + path: "-rwxr-xr-x" if path in EXECUTABLES
                                  else "-rw-r--r--" for path in LAYOUT})


class DebianPolicy(unittest.TestCase):
    def test_the_changelog_s_last_entry_is_this_version(self):
        changelog = os.path.join(e2e.SOURCE_DIR, "doc", "changelog")
        self.assertEqual(e2e.run(["dpkg-parsechangelog", "-l", changelog, "-S", "Version"]).strip(),
                         VERSION)

    def test_lintian_finds_no_error_in_the_deb(self):
        """Every tag it reports is shown; an error (E:) fails."""
        lintian = shutil.which("lintian")
        self.assertIsNotNone(lintian, "lintian is not installed (scripts/dependencies.sh test "
                                      "installs it)")
        result = subprocess.run([lintian, "--pedantic", "--display-info", "--fail-on", "none",
                                 DEB], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        out = result.stdout.decode(errors="replace")
        tags = [line for line in out.splitlines() if re.match(r"[EWIPX]: ", line)]
        sys.stderr.write("lintian: " + ("\n  ".join([""] + tags) if tags else "no tags") + "\n")
        self.assertEqual(result.returncode, 0, out)
        self.assertEqual([tag for tag in tags if tag.startswith("E:")], [], out)


class Tarball(Unpacked, harness.Tree):
    """The package for other Linux systems, whose C library and C++ runtime
    may be older than this machine's or others."""

    def unpack(self, destination):
        with tarfile.open(TARBALL) as archive:
            names = archive.getnames()
            archive.extractall(destination)
        # One folder, named after the package, holds everything.
        self.assertEqual({name.split("/")[0] for name in names}, {TARBALL_TOP})
        return os.path.join(destination, TARBALL_TOP)

    def test_its_program_runs_in_a_root_that_holds_nothing_else(self):
        # No loader, no library, no /proc, no /dev: what a program linked
        # against the system's libraries cannot even start without.
        empty_root = os.path.join(self.tmp, "empty-root")
        os.mkdir(empty_root)
        shutil.copy2(os.path.join(self.prefix, "bin", "verstamp"), empty_root)
        chroot = [shutil.which("chroot") or "/usr/sbin/chroot", empty_root, "/verstamp"]
        if os.geteuid() != 0:
            # As an ordinary user: root of a user namespace of its own.
            unshare = shutil.which("unshare")
            probe = subprocess.run([unshare or "unshare", "-r", "true"], stdout=subprocess.PIPE,
                                   stderr=subprocess.STDOUT) if unshare else None
            if probe is None or probe.returncode != 0:
                self.skipTest("neither root nor a user namespace (unshare -r) for chroot")
            chroot = [unshare, "-r"] + chroot
        self.assertEqual(e2e.run(chroot + ["--version"]), f"verstamp {VERSION}\n")

    def test_the_readme_names_the_oldest_kernel_its_program_runs_on(self):
        described = e2e.run(["file", "-b", os.path.join(self.prefix, "bin", "verstamp")])
        self.assertIn("statically linked", described)
        # The ABI note glibc's static build puts in: the oldest kernel it
        # supports, as `file` shows it.
        kernel = re.search(r"for GNU/Linux (\d+\.\d+)(\.\d+)", described)
        self.assertIsNotNone(kernel, described)
        named = kernel[1] if kernel[2] == ".0" else kernel[1] + kernel[2]
        with open(e2e.README) as f:
            readme = " ".join(f.read().split())
        self.assertIn(f"only Linux {named} or newer", readme)


class Checksums(unittest.TestCase):
    def test_each_package_has_a_sha256_file_that_sha256sum_accepts(self):
        packages = [DEB, TARBALL]
        listed = sorted(e2e.packages_of_this_version())
        self.assertEqual(listed, sorted(name for package in packages
                                        for name in (os.path.basename(package),
                                                     os.path.basename(package) + ".sha256")))
        for package in packages:
            name = os.path.basename(package)
            with self.subTest(package=name), open(package + ".sha256") as f:
                self.assertEqual(f.read(), f"{e2e.sha256_of(package)}  {name}\n")
                out = e2e.run(["sha256sum", "-c", name + ".sha256"], cwd=e2e.PACKAGES)
                self.assertEqual(out, f"{name}: OK\n")


if __name__ == "__main__":
    unittest.main()
