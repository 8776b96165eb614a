"""The README's first commands on a fresh Debian machine: in a mount
namespace that hides everything a machine with only Debian's required
packages and `scripts/dependencies.sh build` would lack (fresh_machine.py),
a fresh copy of the sources builds with `./run.sh ROOT` and stamps a
repository (and one repository with `--include-root`), and the from-source
install builds and installs the program; the `package` target, which needs
more for the .deb, stops and names the packages to install."""

import os
import platform
import re
import shutil
import subprocess
import sys
import unittest

import e2e
import fresh_machine
import harness

# What a fresh machine's shell starts with: Debian's default search path,
# no variables of the suite's or the developer's.
FRESH_PATH = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"
DEPENDENCIES = os.path.join(e2e.SOURCE_DIR, "scripts", "dependencies.sh")


def profile_packages(profile):
    return e2e.run([DEPENDENCIES, profile, "--list"]).split()


def readme_text():
    """The README with its line breaks and runs of spaces as single spaces,
    so that a command wrapped across lines is found as it is typed."""
    with open(e2e.README) as f:
        return " ".join(f.read().split())


def namespace_prefix():
    """The command that starts a mount namespace of its own, or None: as root
    `unshare -m`, otherwise in a user namespace of its own as well."""
    unshare = shutil.which("unshare")
    if unshare is None:
        return None
    return [unshare, "-m"] if os.geteuid() == 0 else [unshare, "-r", "-m"]


@unittest.skipUnless(platform.system() == "Linux" and os.path.isdir(fresh_machine.DPKG),
                     "a fresh Debian machine is made from the dpkg database")
class FreshMachine(harness.Tree):
    def setUp(self):
        super().setUp()
        prefix = namespace_prefix()
        if prefix is None:
            self.skipTest("unshare (util-linux) is not installed")
        probe = subprocess.run(prefix + ["true"], stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT)
        if probe.returncode != 0:
            self.skipTest(f"no mount namespace here: {probe.stdout.decode(errors='replace')}")
        if subprocess.run(["git", "-C", e2e.SOURCE_DIR, "rev-parse"], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode != 0:
            self.skipTest("the sources are not a git working tree: no list of what a clone holds")
        self.namespace = prefix
        self.covered = os.path.join(self.tmp, "covered.txt")
        with open(self.covered, "w") as f:
            f.write("\n".join(fresh_machine.paths_to_cover(profile_packages("build"))))
        self.empty_folder = os.path.join(self.tmp, "empty")
        os.mkdir(self.empty_folder)
        self.source = self.fresh_copy_of_the_sources()

    def fresh_copy_of_the_sources(self):
        """The files git tracks, as they are in the working tree: what a clone
        with these changes would hold, and no build folder."""
        copy = os.path.join(self.tmp, "verstamp")
        listed = e2e.run(["git", "-C", e2e.SOURCE_DIR, "ls-files", "-z"]).split("\0")
        for name in filter(None, listed):
            source = os.path.join(e2e.SOURCE_DIR, name)
            if not os.path.lexists(source):
                continue  # removed in the working tree
            destination = os.path.join(copy, name)
            os.makedirs(os.path.dirname(destination), exist_ok=True)
            shutil.copy2(source, destination, follow_symlinks=False)
        return copy

    def on_the_fresh_machine(self, script):
        """Runs a shell script in the sources' copy on the fresh machine;
        returns the completed process (stdout and stderr apart)."""
        return subprocess.run(
            self.namespace + [sys.executable, fresh_machine.__file__, self.covered,
                              self.empty_folder, "--", "env", "-i", f"PATH={FRESH_PATH}",
                              f"HOME={self.home}", "bash", "-c", script],
            cwd=self.source, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
            stderr=subprocess.PIPE)

    def assertSucceeded(self, result, what):
        self.assertEqual(result.returncode, 0, f"{what} failed:\n"
                         + result.stderr.decode(errors="replace")[-4000:])

    def test_the_readme_s_first_commands_need_only_the_build_profile(self):
        readme = readme_text()
        # The README names what run.sh needs; that is the profile hidden here.
        self.assertIn(f"`./run.sh` needs only `{' '.join(profile_packages('build'))}`", readme)

        commands = [line.split("#")[0].strip()
                    for line in e2e.readme_block("fresh-machine").splitlines()]
        self.assertEqual(commands[:2], ["./run.sh ROOT", "./run.sh --include-root CLONE"])
        repo = os.fsdecode(self.make_repo("app", commits=3, tag="v3.1", tag_after=2))
        version = self.git(repo, "describe", "--tags", "--long")
        result = self.on_the_fresh_machine(commands[0].replace("ROOT", self.root))
        self.assertSucceeded(result, commands[0])
        self.assertEqual(result.stdout.decode(), f"{version}\t{repo}\r\n")
        _, narrow = self.headers(repo.encode())
        self.assertIn(f'#define mb_ver_str_long "{version}"\r\n'.encode(), narrow)
        result = self.on_the_fresh_machine(commands[1].replace("CLONE", repo))
        self.assertSucceeded(result, commands[1])
        self.assertEqual(result.stdout.decode(), f"{version}\t{repo}\r\n")

        from_source = "cmake --preset release && cmake --build --preset release"
        install = "cmake --install build/release --prefix"
        self.assertIn(f"`{from_source}`, then `{install} /usr/local`", readme)
        prefix = os.path.join(self.tmp, "prefix")
        result = self.on_the_fresh_machine(f"{from_source} && {install} {prefix}")
        self.assertSucceeded(result, from_source)
        self.assertEqual(e2e.run([os.path.join(prefix, "bin", "verstamp"), "--version"]),
                         f"verstamp {e2e.project_version()}\n")

        # The .deb needs what the package profile adds; without it the
        # package target makes no .deb and names the packages to install.
        package_command = commands[2]
        self.assertEqual(package_command, "cmake --build --preset release --target package")
        needed = [name for name in profile_packages("package")
                  if name not in profile_packages("build")]
        self.assertIn(f"also needs `{' '.join(needed)}` (`scripts/dependencies.sh package` "
                      "installs them)", readme)
        result = self.on_the_fresh_machine(package_command)
        self.assertNotEqual(result.returncode, 0)
        told = " ".join((result.stdout + result.stderr).decode(errors="replace").split())
        for package in needed:
            self.assertRegex(told, r"missing here: .*\b" + re.escape(package) + r" \(")
        self.assertIn("scripts/dependencies.sh package installs them", told)
        packages = os.path.join(self.source, "build", "release", "packages")
        self.assertEqual([name for name in os.listdir(packages) if name.endswith(".deb")], [])


if __name__ == "__main__":
    unittest.main()
