"""msbuild/verstamp.props and verstamp.targets, evaluated and run by Mono's
xbuild on a stub C++ project whose ClCompile and ResourceCompile are
stand-in targets that read what the stamp left: the stamp runs first and
once, its options and templates reach the compile steps, the working tree
is found above the project, a failing stamp fails the build, and so does a
failing git unless errors are allowed. The program is
the native build under test; real git repositories made by the test."""

import os
import re
import shutil
import subprocess
import unittest

import e2e
import harness

MSBUILD_DIR = os.path.join(e2e.SOURCE_DIR, "msbuild")
XBUILD = shutil.which("xbuild")

# A .vcxproj as the tests need it: the props at the top, the targets at the
# end, the project's own settings between them. ClCompile and
# ResourceCompile print what they read, each on one line beginning with
# their name.
STUB_PROJECT = """<?xml version="1.0" encoding="utf-8"?>
<Project DefaultTargets="Build" ToolsVersion="4.0"
         xmlns="http://schemas.microsoft.com/developer/msbuild/2003">
  <Import Project="{msbuild}/verstamp.props" />
  <PropertyGroup>
{properties}
  </PropertyGroup>
  <ItemGroup>
    <ClCompile Include="main.cpp" />
    <ResourceCompile Include="$(VerstampRoot)/version.rc" />
{items}
  </ItemGroup>
  <Target Name="ClCompile">
    <ReadLinesFromFile File="$(VerstampRoot)/version_mb.h">
      <Output TaskParameter="Lines" ItemName="_Header" />
    </ReadLinesFromFile>
    <Message Importance="high" Text="ClCompile read @(_Header, '|')" />
  </Target>
  <Target Name="ResourceCompile">
    <ReadLinesFromFile File="@(ResourceCompile)">
      <Output TaskParameter="Lines" ItemName="_Script" />
    </ReadLinesFromFile>
    <Message Importance="high" Text="ResourceCompile read @(_Script, '|')" />
  </Target>
  <Target Name="Build" DependsOnTargets="ClCompile;ResourceCompile" />
  <Target Name="ShowProperties">
    <Message Importance="high" Text="VerstampExe=$(VerstampExe)" />
    <Message Importance="high" Text="VerstampRoot=$(VerstampRoot)" />
    <Message Importance="high" Text="DisableFastUpToDateCheck=$(DisableFastUpToDateCheck)" />
  </Target>
  <Import Project="{msbuild}/verstamp.targets" />
</Project>
"""


def project_text(msbuild=MSBUILD_DIR, properties=None, items="", program=e2e.VERSTAMP):
    """The stub project; `program` is VerstampExe, left to the props when
    None."""
    properties = {**({"VerstampExe": program} if program else {}), **(properties or {})}
    return STUB_PROJECT.format(
        msbuild=msbuild, items=items,
        properties="\n".join(f"    <{name}>{value}</{name}>" for name, value in properties.items()))


class MSBuildTargets(harness.Tree):
    def setUp(self):
        super().setUp()
        self.assertIsNotNone(XBUILD, "no xbuild: run scripts/dependencies.sh test")
        self.env = {**os.environ, "HOME": self.home}

    def write(self, path, text):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)
        return path

    def tagged_repo(self, name):
        """A repository tagged v1.2 with a tracked file and a version.rc.in."""
        repo = self.make_repo(name, commits=1, tag="v1.2").decode()
        self.write(os.path.join(repo, "version.rc.in"), "FILEVERSION @VER_MAJOR@,@VER_MINOR@\n")
        self.write(os.path.join(repo, "tracked.txt"), "committed\n")
        self.git(repo, "add", ".")
        self.commit(repo, 2)
        return repo

    def xbuild(self, project, *args, expect_success=True):
        """Builds `project`; returns its log. At normal verbosity: xbuild
        shows a program's output only there, whatever its importance."""
        result = subprocess.run([XBUILD, "/nologo", "/verbosity:normal", *args, project],
                                cwd=os.path.dirname(project), env=self.env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=300)
        log = result.stdout.decode(errors="replace")
        self.assertEqual(result.returncode == 0, expect_success, log)
        return log

    def shown(self, project, *args):
        """The properties the ShowProperties target prints."""
        log = self.xbuild(project, "/t:ShowProperties", *args)
        return dict(re.findall(r"^\s*(Verstamp\w+|DisableFastUpToDateCheck)=(.*?)\s*$", log, re.M))

    def test_the_stamp_runs_once_before_both_compile_steps(self):
        repo = self.tagged_repo("app")
        worktree = os.path.join(self.root, "linked")
        self.git(repo, "worktree", "add", "-q", worktree)
        # (where the project is, the tree it stands in): .git a directory
        # two levels up, and the file of a linked worktree.
        for project_dir, tree in ((os.path.join(repo, "src", "app"), repo),
                                  (os.path.join(worktree, "win"), worktree)):
            with self.subTest(tree=tree):
                with open(os.path.join(tree, "tracked.txt"), "w") as f:
                    f.write("edited\n")
                project = self.write(os.path.join(project_dir, "app.vcxproj"), project_text(
                    properties={"VerstampOptions": "--dirty"},
                    items='    <VerstampTemplates Include="version.rc.in" />'))
                log = self.xbuild(project)
                version = self.git(tree, "describe", "--tags", "--long", "--dirty")
                self.assertTrue(version.endswith("-dirty"), version)
                lines = [line.strip() for line in log.splitlines()]
                # The repository's line once, then the two steps.
                steps = [line for line in lines if line.endswith("\t" + tree)
                         or line.startswith(("ClCompile ", "ResourceCompile "))]
                self.assertEqual([step.split(" ")[0] for step in steps],
                                 [f"{version}\t{tree}", "ClCompile", "ResourceCompile"], log)
                self.assertIn(f'#define mb_ver_str_long "{version}"', log)
                self.assertIn("ResourceCompile read FILEVERSION 1,2", log)
                # The resource step alone also comes after the stamp.
                os.remove(os.path.join(tree, "version.rc"))
                log = self.xbuild(project, "/t:ResourceCompile")
                self.assertIn("ResourceCompile read FILEVERSION 1,2", log)

    def test_a_failing_stamp_fails_the_build(self):
        repo = self.tagged_repo("app")
        with open(os.path.join(repo, "version_mb.h"), "w") as f:
            f.write("#define APP_VERSION 3\n")  # the project's own header
        cases = [
            # (options, errors allowed, build succeeds, what the log shows)
            ("--no-such-option", "false", False, "verstamp: unknown option '--no-such-option'"),
            ("--no-such-option", "true", False, "verstamp: unknown option '--no-such-option'"),
            ("", "false", False, "foreign version_mb.h ERROR"),
            ("--strict", "true", False, "foreign version_mb.h ERROR"),
            ("", "true", True, "foreign version_mb.h ERROR"),
        ]
        for options, allowed, succeeds, shown in cases:
            with self.subTest(options=options, allowed=allowed):
                project = self.write(os.path.join(repo, "app.vcxproj"), project_text(
                    properties={"VerstampOptions": options, "VerstampEnabled": "true",
                                "VerstampAllowErrors": allowed}))
                log = self.xbuild(project, "/t:ClCompile", expect_success=succeeds)
                self.assertIn(shown, log)
                self.assertEqual("ClCompile read" in log, succeeds, log)

    def test_a_failing_git_fails_the_build_unless_errors_are_allowed(self):
        repo = self.tagged_repo("app")
        project = self.write(os.path.join(repo, "app.vcxproj"), project_text())
        broken = e2e.BrokenGit(repo, self.env)
        for name, breaking, shown in broken.cases():
            with self.subTest(name):
                self.assertIn("ClCompile read", self.xbuild(project, "/t:ClCompile"))
                with breaking():
                    log = self.xbuild(project, "/t:ClCompile", expect_success=False)
                self.assertIn("git ERROR\t" + repo, log)
                self.assertIn(shown, log)
                self.assertNotIn("ClCompile read", log)
        with broken.broken_head():
            log = self.xbuild(project, "/t:ClCompile", "/p:VerstampAllowErrors=true")
        self.assertIn("git ERROR\t" + repo, log)
        self.assertIn("ClCompile read", log)

    def test_where_the_program_is_found(self):
        repo = self.tagged_repo("app")
        # (layout, the targets' folder and the program below the package's
        # top, the program expected); a tools/verstamp.exe beside each top,
        # outside the package, must never be taken.
        layouts = [("nuget", "build/native", "tools/verstamp.exe", "tools/verstamp.exe"),
                   ("zip", "msbuild", "bin/verstamp.exe", "bin/verstamp.exe"),
                   ("source", "msbuild", None, None)]
        for name, targets_dir, program, expected in layouts:
            with self.subTest(layout=name):
                top = os.path.join(self.tmp, name, "package")
                shutil.copytree(MSBUILD_DIR, os.path.join(top, targets_dir))
                self.write(os.path.join(self.tmp, name, "tools", "verstamp.exe"), "")
                if program:
                    self.write(os.path.join(top, program), "")
                project = self.write(os.path.join(repo, name, "app.vcxproj"),
                                     project_text(msbuild=os.path.join(top, targets_dir),
                                                  program=None))
                found = os.path.normpath(self.shown(project)["VerstampExe"])
                self.assertEqual(found, os.path.join(top, expected) if expected else "verstamp")

    def test_where_the_root_is_found(self):
        plain = os.path.join(self.tmp, "plain")  # no working tree above it
        os.makedirs(plain)
        repo = self.tagged_repo("app")
        deepest = os.path.join(repo, *(f"l{level}" for level in range(1, 18)))
        # (project's folder, properties, the root expected): the project's
        # folder and the 16 above it are looked at, no more.
        cases = [(os.path.join(repo, "a", "b", "c"), {}, repo),
                 (os.path.dirname(deepest), {}, repo),
                 (deepest, {}, deepest),
                 (plain, {}, plain),
                 (os.path.join(repo, "x"), {"VerstampRoot": plain}, plain)]
        for folder, properties, root in cases:
            with self.subTest(folder=folder, properties=properties):
                project = self.write(os.path.join(folder, "app.vcxproj"),
                                     project_text(properties=properties))
                self.assertEqual(self.shown(project)["VerstampRoot"], root)

    def test_the_command_line_the_program_gets(self):
        # A stand-in program that prints each argument it gets and whether
        # cmd.exe was told not to look in the current folder.
        program = os.path.join(self.tmp, "bin", "show-arguments")
        self.write(program, '#!/bin/sh\nfor a in "$@"; do printf \'argument [%s]\\n\' "$a"; done\n'
                            'printf \'variable [%s]\\n\' "$NoDefaultCurrentDirectoryInExePath"\n')
        os.chmod(program, 0o755)
        spaced = os.path.join(self.tmp, "my project")
        percent = os.path.join(self.tmp, "50%off")
        # (root, options, templates, simulate Windows, the arguments): a
        # trailing separator gets a "."; on Windows each % is doubled for
        # cmd.exe, which reads it back as one (a POSIX shell does not).
        cases = [(spaced + "/", "--dirty --match=v*", ["version.rc.in", "my file.in"], False,
                  ["--include-root", "--strict", "--template", "version.rc.in",
                   "--template", "my file.in",
                   "--dirty", "--match=v*", spaced + "/."]),
                 (percent, "--fallback 100%", [], False,
                  ["--include-root", "--strict", "--fallback", "100%", percent]),
                 (percent, "--fallback 100%", [], True,
                  ["--include-root", "--strict", "--fallback", "100%%",
                   percent.replace("%", "%%")])]
        for root, options, templates, windows, arguments in cases:
            with self.subTest(root=root, windows=windows):
                project = self.write(os.path.join(self.tmp, "elsewhere", "app.vcxproj"),
                                     project_text(
                                         program=program,
                                         properties={"VerstampRoot": root.replace("%", "%25"),
                                                     "VerstampOptions": options.replace("%", "%25")},
                                         items="\n".join(f'    <VerstampTemplates Include="{t}" />'
                                                         for t in templates)))
                log = self.xbuild(project, "/t:VerstampStamp",
                                  *(["/p:OS=Windows_NT"] if windows else []))
                self.assertEqual(re.findall(r"^\s*argument \[(.*)\]$", log, re.M), arguments, log)
                self.assertEqual(re.findall(r"^\s*variable \[(.*)\]$", log, re.M), ["1"])

    def test_the_fast_up_to_date_check(self):
        folder = os.path.join(self.tagged_repo("app"), "win")
        # (properties, DisableFastUpToDateCheck)
        cases = [({}, "true"), ({"VerstampKeepFastUpToDateCheck": "true"}, ""),
                 ({"VerstampEnabled": "false"}, "")]
        for properties, disabled in cases:
            with self.subTest(properties=properties):
                project = self.write(os.path.join(folder, "app.vcxproj"),
                                     project_text(properties=properties))
                self.assertEqual(self.shown(project).get("DisableFastUpToDateCheck"), disabled)

    def test_disabled_it_stamps_nothing(self):
        repo = self.tagged_repo("app")
        project = self.write(os.path.join(repo, "app.vcxproj"),
                             project_text(properties={"VerstampEnabled": "false"}))
        log = self.xbuild(project, "/t:ClCompile")
        self.assertNotIn("VerstampStamp", log)
        self.assertNoHeaders(repo.encode())


if __name__ == "__main__":
    unittest.main()
