"""The Windows zip of the `package` target, a program built with MinGW-w64
that prints the wide version from version.h, and one that carries the
README's version resource: the zip's contents and checksum, and its
verstamp.exe, unzipped into a folder of the test's own, run under Wine with
the stand-in git. Runs in the windows build."""

import os
import re
import shutil
import subprocess
import unittest
import xml.etree.ElementTree as ElementTree
import zipfile

import e2e
import harness

VERSION = e2e.project_version()
TOP = f"verstamp-{VERSION}-win64"
ZIP = os.path.join(e2e.PACKAGES, TOP + ".zip")
# What the zip holds below its one folder, and the sources of the copies.
LAYOUT = {
    "bin/verstamp.exe": None,
    "README.md": "README.md",
    "LICENSE": "LICENSE",
    "lib/cmake/verstamp/verstampConfig.cmake": None,
    "lib/cmake/verstamp/verstampConfigVersion.cmake": None,
    "lib/cmake/verstamp/verstamp_stamp.cmake": "cmake/verstamp_stamp.cmake",
    "msbuild/verstamp.props": "msbuild/verstamp.props",
    "msbuild/verstamp.targets": "msbuild/verstamp.targets",
}
NUPKG = os.path.join(e2e.PACKAGES, f"verstamp.{VERSION}.nupkg")
# What the NuGet package holds, and the zip's file each copy must equal.
NUPKG_LAYOUT = {
    "verstamp.nuspec": None,
    "[Content_Types].xml": None,
    "_rels/.rels": None,
    "build/native/verstamp.props": "msbuild/verstamp.props",
    "build/native/verstamp.targets": "msbuild/verstamp.targets",
    "tools/verstamp.exe": "bin/verstamp.exe",
    "README.md": "README.md",
    "LICENSE": "LICENSE",
}
NUSPEC = "{http://schemas.microsoft.com/packaging/2013/05/nuspec.xsd}"
NUGET = shutil.which("nuget")
XBUILD = shutil.which("xbuild")

# The README's source for version.h under GCC, saved as UTF-16LE as it says.
WIDE_VERSION_SOURCE = e2e.readme_block("mingw-version-h").encode("utf-16-le")
WIDE_MAIN_CPP = """#include <stdio.h>
#include <tchar.h>

extern const wchar_t kVersionLong[];
int Other();

int _tmain() {
  _putts(kVersionLong);
  return Other();
}
"""


# The README's version resource, and a program that reads it back.
RC_TEMPLATE = e2e.readme_block("rc-template")
RC_MAIN_C = "int main(void) { return 0; }\n"
VERSION_INFO_PROBE = os.path.join(e2e.HERE, "version_info_probe.c")
WINDRES = shutil.which("x86_64-w64-mingw32-windres")


def run_under_wine(test, program, *args):
    """Runs a Windows program under Wine with the stand-in as its git; fails
    the test unless it exits with 0, returns its standard output bytes."""
    env = {k: v for k, v in os.environ.items() if not k.startswith("GIT_")}
    env.update(WINEPATH=harness.windows_search_path(test.git_bin), LC_ALL="C.UTF-8")
    result = subprocess.run([harness.WINE, program, *map(harness.windows_path, args)],
                            env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, timeout=120)
    test.assertEqual(result.returncode, 0, result.stderr)
    return result.stdout


@unittest.skipUnless(harness.ON_WINDOWS, "windows build only")
class WindowsZip(harness.Tree):
    def setUp(self):
        super().setUp()
        with zipfile.ZipFile(ZIP) as archive:
            self.names = [name for name in archive.namelist() if not name.endswith("/")]
            archive.extractall(os.path.join(self.tmp, "unzipped"))
        self.unzipped = os.path.join(self.tmp, "unzipped", TOP)
        self.exe = os.path.join(self.unzipped, "bin", "verstamp.exe")

    def wine(self, program, *args):
        return run_under_wine(self, program, *args)

    def test_it_holds_the_program_docs_and_cmake_package_in_one_folder(self):
        self.assertEqual(sorted(self.names), sorted(f"{TOP}/{path}" for path in LAYOUT))
        for path, source in LAYOUT.items():
            if source is not None:
                with self.subTest(path=path):
                    self.assertEqual(self.read(os.path.join(self.unzipped, path)),
                                     self.read(os.path.join(e2e.SOURCE_DIR, source)))

    def test_a_sha256_file_that_sha256sum_accepts_stands_beside_it(self):
        name = os.path.basename(ZIP)
        self.assertEqual(sorted(e2e.packages_of_this_version()), [name, name + ".sha256"])
        self.assertEqual(self.read(ZIP + ".sha256"), f"{e2e.sha256_of(ZIP)}  {name}\n".encode())
        self.assertEqual(e2e.run(["sha256sum", "-c", name + ".sha256"], cwd=e2e.PACKAGES),
                         f"{name}: OK\n")

    def test_its_cmake_package_finds_its_own_program(self):
        # The config is plain CMake: read here as on Windows, it must name
        # the verstamp.exe of the folder it was unzipped to.
        self.assertEqual(e2e.imported_location(self, self.unzipped, VERSION),
                         os.path.join(self.unzipped, "bin", "verstamp.exe"))

    def test_the_program_prints_the_project_version(self):
        self.assertEqual(self.wine(self.exe, "--version"), f"verstamp {VERSION}\r\n".encode())

    def test_the_program_stamps_a_tree(self):
        repo = self.make_repo("app", commits=3, tag="v2.0", tag_after=2)
        version = self.git(repo, "describe", "--tags", "--long")
        self.assertTrue(version.startswith("v2.0-1-g"), version)
        self.assertEqual(self.wine(self.exe, self.root), self.line(version.encode(), repo))
        wide, narrow = self.headers(repo)
        self.assertIn(f'#define ver_str_long _T("{version}")\r\n', wide)
        self.assertIn(f'#define mb_ver_str_long "{version}"\r\n'.encode(), narrow)

    def test_a_mingw_build_prints_the_wide_version_from_version_h(self):
        # The README's source, compiled as C and as C++.
        sample = e2e.Sample(self, files={"main.cpp": WIDE_MAIN_CPP,
                                         "wide_version.c": WIDE_VERSION_SOURCE,
                                         "wide_version.cpp": WIDE_VERSION_SOURCE})
        version = sample.describe()
        self.assertTrue(version.startswith(sample.TAG + "-0-g"), version)
        self.wine(self.exe, "--include-root", sample.path)
        wide_flags = ["-finput-charset=UTF-16LE", "-nostdinc"]
        for wide_source in ("wide_version.c", "wide_version.cpp"):
            with self.subTest(wide_source):
                objects = []
                language = ["-x", "c"] if wide_source.endswith(".c") else []
                for source, flags in ((wide_source, language + wide_flags),
                                      ("main.cpp", ["-DUNICODE", "-D_UNICODE"]),
                                      ("other.cpp", [])):
                    objects.append(os.path.join(self.tmp, source + ".o"))
                    e2e.run([e2e.MINGW_CXX, "-c", *flags, os.path.join(sample.path, source),
                             "-o", objects[-1]])
                program = os.path.join(self.tmp, "app.exe")
                e2e.run([e2e.MINGW_CXX, "-municode", "-static", *objects, "-o", program])
                self.assertEqual(self.wine(program), f"{version}\r\n".encode())


@unittest.skipUnless(harness.ON_WINDOWS, "windows build only")
class NuGetPackage(harness.Tree):
    def setUp(self):
        super().setUp()
        with zipfile.ZipFile(NUPKG) as archive:
            self.names = [name for name in archive.namelist() if not name.endswith("/")]
            self.entries = {name: archive.read(name) for name in self.names}
        with zipfile.ZipFile(ZIP) as archive:
            self.zipped = {name[len(TOP) + 1:]: archive.read(name) for name in archive.namelist()}

    def test_it_holds_the_zips_targets_and_program(self):
        self.assertEqual(sorted(self.names), sorted(NUPKG_LAYOUT))
        for path, zipped in NUPKG_LAYOUT.items():
            if zipped is not None:
                with self.subTest(path=path):
                    self.assertEqual(self.entries[path], self.zipped[zipped])

    def test_its_nuspec(self):
        metadata = ElementTree.fromstring(self.entries["verstamp.nuspec"]).find(
            NUSPEC + "metadata")
        fields = {child.tag[len(NUSPEC):]: child for child in metadata}
        self.assertEqual(fields["id"].text, "verstamp")
        self.assertEqual(fields["version"].text, VERSION)
        self.assertEqual((fields["license"].get("type"), fields["license"].text),
                         ("expression", "MIT"))
        self.assertEqual(fields["readme"].text, "README.md")
        self.assertIn("native", fields["tags"].text.split())
        # A build tool: packages made from the project do not depend on it.
        self.assertEqual(fields["developmentDependency"].text, "true")

    def test_a_sha256_file_that_sha256sum_accepts_stands_beside_it(self):
        name = os.path.basename(NUPKG)
        self.assertEqual(e2e.run(["sha256sum", "-c", name + ".sha256"], cwd=e2e.PACKAGES),
                         f"{name}: OK\n")

    def test_a_nuget_client_installs_it_and_its_targets_find_its_program(self):
        self.assertIsNotNone(NUGET, "no nuget: run scripts/dependencies.sh test")
        self.assertIsNotNone(XBUILD, "no xbuild: run scripts/dependencies.sh test")
        installed = os.path.join(self.tmp, "packages")
        env = {**os.environ, "HOME": self.home}
        e2e.run([NUGET, "install", "verstamp", "-Version", VERSION, "-Source", e2e.PACKAGES,
                 "-OutputDirectory", installed, "-NonInteractive"], env=env)
        package = os.path.join(installed, f"verstamp.{VERSION}")
        project = os.path.join(self.tmp, "app", "app.vcxproj")
        os.makedirs(os.path.dirname(project))
        with open(project, "w") as f:
            f.write(f"""<Project DefaultTargets="Show" ToolsVersion="4.0"
         xmlns="http://schemas.microsoft.com/developer/msbuild/2003">
  <Import Project="{package}/build/native/verstamp.props" />
  <Target Name="Show"><Message Importance="high" Text="VerstampExe=$(VerstampExe)" /></Target>
  <Import Project="{package}/build/native/verstamp.targets" />
</Project>
""")
        log = e2e.run([XBUILD, "/nologo", project], env=env)
        program = re.search(r"VerstampExe=(.*?)\s*$", log, re.M)[1]
        self.assertEqual(os.path.normpath(program.replace("\\", "/")),
                         os.path.join(package, "tools", "verstamp.exe"))
        self.assertEqual(self.read(os.path.join(package, "tools", "verstamp.exe")),
                         self.zipped["bin/verstamp.exe"])


@unittest.skipUnless(harness.ON_WINDOWS, "windows build only")
@unittest.skipUnless(WINDRES, "x86_64-w64-mingw32-windres (binutils-mingw-w64) is not installed")
class VersionResource(harness.Tree):
    class Sample(e2e.Sample):
        """A C program with the README's version.rc.in, tagged `tag`."""

        def __init__(self, tree, name, tag):
            self.TAG = tag
            super().__init__(tree, name, files={
                "main.c": RC_MAIN_C, "version.rc.in": RC_TEMPLATE,
                ".gitignore": e2e.GITIGNORE + "/version.rc\n/app.exe\n"})

    def setUp(self):
        super().setUp()
        self.probe = os.path.join(self.tmp, "probe.exe")
        e2e.run([e2e.MINGW_CXX, "-x", "c", "-municode", "-static", VERSION_INFO_PROBE,
                 "-x", "none", "-lversion", "-o", self.probe])

    def program_with_resource(self, sample):
        """Stamps the sample with its template, builds it with the
        resource linked in and returns what the probe reads of it."""
        run_under_wine(self, e2e.VERSTAMP, "--include-root", "--template", "version.rc.in",
                       sample.path)
        resource = os.path.join(sample.path, "version_rc.o")
        e2e.run([WINDRES, os.path.join(sample.path, "version.rc"), "-O", "coff",
                 "-o", resource])
        program = os.path.join(sample.path, "app.exe")
        e2e.run([e2e.MINGW_CXX, "-x", "c", os.path.join(sample.path, "main.c"),
                 "-x", "none", resource, "-static", "-o", program])
        return run_under_wine(self, self.probe, program).decode().splitlines()

    def test_the_program_carries_the_tag_numbers_and_the_long_version(self):
        # (tag, commits after it, the numbers read back); a quote and
        # characters beyond ASCII in the tag must reach the string whole.
        cases = (("v2.7.3", 4, "2,7,3,4"), ('v1"q', 1, "1,0,0,1"),
                 ("v3.1-caf\u00e9-\u20ac", 0, "3,1,0,0"))
        for number, (tag, commits, numbers) in enumerate(cases):
            with self.subTest(tag=tag):
                sample = self.Sample(self, f"sample{number}", tag)
                for _ in range(commits):
                    sample.commit()
                version = sample.describe()
                self.assertTrue(version.startswith(f"{tag}-{commits}-g"), version)
                self.assertEqual(self.program_with_resource(sample),
                                 [f"FILEVERSION {numbers}", f"PRODUCTVERSION {numbers}",
                                  f"FileVersion {version}", f"ProductVersion {version}"])

    def test_verstamp_exe_carries_its_own_version(self):
        version = e2e.project_version()
        numbers = ",".join([*version.split("."), "0"])
        with open(os.path.join(e2e.SOURCE_DIR, "CMakeLists.txt")) as f:
            description = re.search(r'DESCRIPTION "([^"]*)"', f.read())[1]
        self.assertEqual(
            run_under_wine(self, self.probe, e2e.VERSTAMP, "ProductName", "FileDescription",
                           "OriginalFilename").decode().splitlines(),
            [f"FILEVERSION {numbers}", f"PRODUCTVERSION {numbers}", f"FileVersion {version}",
             f"ProductVersion {version}", "ProductName verstamp",
             f"FileDescription {description}", "OriginalFilename verstamp.exe"])


if __name__ == "__main__":
    unittest.main()
