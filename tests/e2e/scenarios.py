"""The build-integration checks, written once for every way of building the
sample: the concrete cases (generator, how verstamp comes in) are the table
in test_build_integration.py.

Each case builds the sample for real and reads what the build left: the
program's output, and the modification times of every object file and of
the program, which change exactly when something is compiled or linked."""

import os
import shutil
import subprocess
import tempfile

import e2e
import harness

# The sample's CMakeLists.txt: these two lines, then a recipe of the README.
CMAKE_PREAMBLE = "cmake_minimum_required(VERSION 3.25)\nproject(app LANGUAGES CXX)\n\n"
STAMP_CALL = "verstamp_stamp(app INCLUDE_ROOT)"


class BuildScenario(harness.Tree):
    """One way of building the sample. Subclasses say how to set it up, build
    it, clean-build it, and where its main object and program are."""

    includer_object = None  # main.cpp's object, relative to the build folder
    program_name = "app"
    source_folder = ""  # where main.cpp and other.cpp are in the sample

    def setUp(self):
        super().setUp()
        self.env = dict(self.git_env)

    # --- what each way of building provides ---------------------------------

    def set_up_build(self, sample, rebuild_on_change):
        raise NotImplementedError

    def build(self):
        raise NotImplementedError

    def clean_build(self):
        raise NotImplementedError

    # --- shared ---------------------------------------------------------------

    def start(self, rebuild_on_change=False):
        self.sample = e2e.Sample(self, source_folder=self.source_folder)
        self.set_up_build(self.sample, rebuild_on_change)
        return self.sample

    @property
    def program(self):
        return os.path.join(self.build_dir, self.program_name)

    def outputs(self):
        return e2e.output_times(self.build_dir, self.program)

    def printed(self):
        return e2e.run([self.program]).rstrip("\n")

    def assertStampRan(self, build_output, version):
        # verstamp's console line (version, tab, root) in the build's output:
        # the stamp ran in this build, so a build that compiled nothing did so
        # because of the header times, not because verstamp was skipped.
        self.assertIn(version + "\t", build_output)

    def check_first_build(self):
        """What else a way of building must show after its first build."""

    def _unchanged_tree_compiles_nothing(self, rebuild_on_change):
        sample = self.start(rebuild_on_change=rebuild_on_change)
        version = sample.describe()
        self.assertTrue(version.startswith(sample.TAG + "-0-g"), version)
        self.assertStampRan(self.build(), version)
        self.assertEqual(self.printed(), version)
        self.check_first_build()
        before = self.outputs()
        self.assertIn(self.includer_object, before)
        self.assertStampRan(self.build(), version)
        self.assertEqual(e2e.changed(before, self.outputs()), set())
        self.assertEqual(self.printed(), version)

    def test_an_unchanged_tree_compiles_nothing(self):
        self._unchanged_tree_compiles_nothing(rebuild_on_change=False)

    def test_an_unchanged_tree_compiles_nothing_with_rebuild_on_change(self):
        self._unchanged_tree_compiles_nothing(rebuild_on_change=True)

    def test_a_new_commit_with_rebuild_on_change_recompiles_only_the_includer(self):
        sample = self.start(rebuild_on_change=True)
        self.build()
        before = self.outputs()
        sample.commit()
        version = sample.describe()
        self.assertTrue(version.startswith(sample.TAG + "-1-g"), version)
        self.assertStampRan(self.build(), version)
        self.assertEqual(e2e.changed(before, self.outputs()),
                         {self.includer_object, self.program_name})
        self.assertEqual(self.printed(), version)

    def test_a_new_commit_without_rebuild_on_change_compiles_nothing_until_a_clean_build(self):
        sample = self.start()
        old_version = sample.describe()
        self.build()
        before = self.outputs()
        sample.commit()
        version = sample.describe()
        self.assertNotEqual(version, old_version)
        # The header holds the new version, but back-dated: nothing that
        # includes it is compiled again, and the program keeps the old one.
        self.assertStampRan(self.build(), version)
        self.assertEqual(e2e.changed(before, self.outputs()), set())
        self.assertEqual(self.printed(), old_version)
        self.assertStampRan(self.clean_build(), version)
        self.assertEqual(self.printed(), version)


class CMakeScenario(BuildScenario):
    """The sample built by CMake with `generator`, verstamp brought in by
    `use`: "package" (find_package against a `cmake --install` of the build
    under test), "fetchcontent" (the README's recipe, fetching from a clone
    of verstamp's repository tagged as the README says) or "subdirectory" (add_subdirectory of it)."""

    generator = None
    use = None
    includer_object = os.path.join("CMakeFiles", "app.dir", "main.cpp.o")
    # CMake code after the README's recipe.
    extra_cmake = ""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        if cls.use == "package":
            cls.prefix = tempfile.mkdtemp(prefix="verstamp-prefix-")
            cls.addClassCleanup(shutil.rmtree, cls.prefix, ignore_errors=True)
            e2e.run([e2e.CMAKE, "--install", e2e.BUILD_DIR, "--prefix", cls.prefix])
        elif cls.use == "fetchcontent":
            # What the recipe fetches: a clone of verstamp's repository (its
            # committed state) without tags, given the tag by the README's
            # own command.
            folder = tempfile.mkdtemp(prefix="verstamp-clone-")
            cls.addClassCleanup(shutil.rmtree, folder, ignore_errors=True)
            cls.clone = os.path.join(folder, "verstamp")
            e2e.run(["git", "clone", "--quiet", "--no-tags", e2e.SOURCE_DIR, cls.clone])
            e2e.run(["sh", "-e", "-c", e2e.readme_block("cmake-fetchcontent-tag")],
                    cwd=cls.clone)

    def cmake_lists(self, rebuild_on_change):
        if self.use == "fetchcontent":
            body = e2e.readme_block("cmake-fetchcontent")
        else:
            body = e2e.readme_block("cmake-package")
            if self.use == "subdirectory":
                find = next(line for line in body.splitlines()
                            if line.startswith("find_package(verstamp"))
                body = body.replace(find, f'add_subdirectory("{e2e.SOURCE_DIR}" verstamp)')
        self.assertEqual(body.count(STAMP_CALL), 1, body)
        if rebuild_on_change:
            body = body.replace(STAMP_CALL, STAMP_CALL[:-1] + " REBUILD_ON_CHANGE)")
        return CMAKE_PREAMBLE + body + self.extra_cmake

    def build_dir_of(self, sample):
        # Outside the repository, so that the walk and git see only sources.
        return os.path.join(self.tmp, "build")

    def configure_options(self, sample):
        """More arguments for CMake's configure step."""
        return []

    def set_up_build(self, sample, rebuild_on_change):
        path = os.path.join(sample.path, "CMakeLists.txt")
        with open(path, "w") as f:
            f.write(self.cmake_lists(rebuild_on_change))
        self.build_dir = self.build_dir_of(sample)
        command = [e2e.CMAKE, "-S", sample.path, "-B", self.build_dir, "-G", self.generator,
                   f"-DCMAKE_CXX_COMPILER={e2e.SAMPLE_CXX}", *self.configure_options(sample)]
        if self.use == "package":
            command.append(f"-DCMAKE_PREFIX_PATH={self.prefix}")
        elif self.use == "fetchcontent":
            command.append(f"-DVERSTAMP_REPOSITORY=file://{self.clone}")
        e2e.run(command, env=self.env)
        if self.use == "package":
            # The package under test, not one installed on the machine.
            self.assertEqual(self.cache_entry("verstamp_DIR"),
                             os.path.join(self.prefix, "lib", "cmake", "verstamp"))

    def cache_entry(self, name):
        with open(os.path.join(self.build_dir, "CMakeCache.txt")) as f:
            for line in f:
                if line.startswith(name + ":"):
                    return line.rstrip("\n").split("=", 1)[1]
        return None

    def test_targets_that_share_a_root_share_its_stamp(self):
        # Two stamps of one root would be two rules that write the same
        # headers, which Ninja refuses.
        self.extra_cmake = ("add_executable(app_copy main.cpp other.cpp)\n"
                            "verstamp_stamp(app_copy INCLUDE_ROOT)\n")
        sample = self.start()
        version = sample.describe()
        out = self.build()
        self.assertEqual(out.count(version + "\t"), 1, out)
        for program in ("app", "app_copy"):
            self.assertEqual(e2e.run([os.path.join(self.build_dir, program)]), version + "\n")

    def test_a_root_is_stamped_with_one_set_of_options(self):
        self.extra_cmake = ("add_executable(app_copy main.cpp other.cpp)\n"
                            "verstamp_stamp(app_copy INCLUDE_ROOT REBUILD_ON_CHANGE)\n")
        with self.assertRaises(AssertionError) as failure:
            self.start()
        # CMake wraps its messages: compared with the line breaks taken out.
        self.assertIn(f"{self.sample.path} is already stamped by app_verstamp with other options",
                      " ".join(str(failure.exception).split()))

    def test_a_failing_git_fails_the_build_unless_errors_are_allowed(self):
        sample = self.start()
        version = sample.describe()
        broken = e2e.BrokenGit(sample.path, self.env)
        for name, breaking, shown in broken.cases():
            with self.subTest(name):
                self.assertStampRan(self.build(), version)
                with breaking():
                    with self.assertRaises(AssertionError) as failure:
                        self.build()
                self.assertIn("git ERROR\t" + sample.path, str(failure.exception))
                self.assertIn(shown, str(failure.exception))
        # ALLOW_ERRORS: the build goes on with the headers it has.
        path = os.path.join(sample.path, "CMakeLists.txt")
        with open(path) as f:
            text = f.read()
        self.assertEqual(text.count(STAMP_CALL), 1, text)
        with open(path, "w") as f:
            f.write(text.replace(STAMP_CALL, STAMP_CALL[:-1] + " ALLOW_ERRORS)"))
        with broken.broken_head():
            self.assertIn("git ERROR\t" + sample.path, self.build())
        self.assertEqual(self.printed(), version)

    def build(self, *options):
        # In-tree, verstamp itself is compiled too: as many jobs as cores.
        return e2e.run([e2e.CMAKE, "--build", self.build_dir, "--parallel",
                        str(os.cpu_count() or 2), *options], env=self.env)

    def clean_build(self):
        return self.build("--clean-first")


class InTree:
    """For verstamp built inside the consumer's build (add_subdirectory,
    FetchContent): the tool is built first and stamps, but never its tests.
    How header times drive the build is the same as with the package; of
    those checks, and of the function's own, the ones that need no second
    build of verstamp itself (a clean build rebuilds it too) are kept, to keep
    the suite fast."""

    test_a_new_commit_without_rebuild_on_change_compiles_nothing_until_a_clean_build = None
    test_an_unchanged_tree_compiles_nothing_with_rebuild_on_change = None
    test_targets_that_share_a_root_share_its_stamp = None
    test_a_root_is_stamped_with_one_set_of_options = None
    test_a_failing_git_fails_the_build_unless_errors_are_allowed = None

    def check_first_build(self):
        built = [name for _, _, names in os.walk(self.build_dir) for name in names]
        self.assertIn(os.path.basename(e2e.VERSTAMP), built)
        self.assertEqual([name for name in built if name.startswith("verstamp_unit_tests")], [])
        listed = e2e.run([e2e.CTEST, "-N", "--test-dir", self.build_dir])
        self.assertIn("Total Tests: 0", listed)


# The sample's dependency in CMakeProjectLayout: a library in a git
# repository of its own, which FetchContent checks out into the sample's tree.
DEPENDENCY_TAG = "v2.0"
DEPENDENCY_FILES = {
    "CMakeLists.txt": "cmake_minimum_required(VERSION 3.25)\n"
                      "project(dep LANGUAGES CXX)\n"
                      "add_library(dep STATIC dep.cpp)\n",
    "dep.cpp": "int Dependency() { return 0; }\n",
}


class CMakeProjectLayout(CMakeScenario):
    """The package recipe in the usual layout of a CMake project: the sources
    in src/, the build tree (`build_folder`) inside the project, and in it,
    or in `deps_folder` of the project when that is set, the git checkout of
    a dependency that FetchContent fetched by tag. The project also holds two
    repositories of its own in third_party/, one of them named by PRUNE.
    Checked after the first build: ROOT is the include directory that finds
    version_mb.h from src/, the dependency's checkout got no headers, the
    pruned repository none, the other one its own. The checks of two stamps
    of one root are the root layout's; they are not repeated here."""

    generator = "Ninja"
    use = "package"
    source_folder = "src"
    includer_object = os.path.join("CMakeFiles", "app.dir", "src", "main.cpp.o")
    build_folder = "build"
    deps_folder = None  # FetchContent's default, _deps in the build tree
    pruned_repository = "third_party/lib"
    stamped_repository = "third_party/other"

    test_targets_that_share_a_root_share_its_stamp = None
    test_a_root_is_stamped_with_one_set_of_options = None
    test_a_failing_git_fails_the_build_unless_errors_are_allowed = None

    def set_up_build(self, sample, rebuild_on_change):
        self.dependency = os.fsdecode(self.path("dep"))
        os.makedirs(self.dependency)
        for name, content in DEPENDENCY_FILES.items():
            with open(os.path.join(self.dependency, name), "w") as f:
                f.write(content)
        self.make_repo("dep", commits=0)
        self.git(self.dependency, "add", "-A")
        self.commit(self.dependency, 1)
        self.git(self.dependency, "tag", DEPENDENCY_TAG)
        for repository in (self.pruned_repository, self.stamped_repository):
            self.make_repo("sample", *repository.split("/"), tag="v0.3")
        super().set_up_build(sample, rebuild_on_change)

    def build_dir_of(self, sample):
        return os.path.join(sample.path, self.build_folder)

    @property
    def deps_dir(self):
        if self.deps_folder is None:
            return os.path.join(self.build_dir, "_deps")
        return os.path.join(self.sample.path, self.deps_folder)

    def configure_options(self, sample):
        if self.deps_folder is None:
            return []
        return [f"-DFETCHCONTENT_BASE_DIR={os.path.join(sample.path, self.deps_folder)}"]

    def cmake_lists(self, rebuild_on_change):
        text = super().cmake_lists(rebuild_on_change)
        sources = "add_executable(app main.cpp other.cpp)"
        self.assertEqual(text.count(sources), 1, text)
        text = text.replace(sources, f"add_executable(app {self.source_folder}/main.cpp "
                                     f"{self.source_folder}/other.cpp)\n"
                                     "target_link_libraries(app PRIVATE dep)")
        stamp = next(line for line in text.splitlines() if line.startswith("verstamp_stamp(app "))
        text = text.replace(stamp, stamp[:-1] + f" PRUNE {self.pruned_repository})")
        fetch = ("include(FetchContent)\n"
                 f'FetchContent_Declare(dep GIT_REPOSITORY "file://{self.dependency}"\n'
                 f"  GIT_TAG {DEPENDENCY_TAG})\n"
                 "FetchContent_MakeAvailable(dep)\n\n")
        return text.replace(CMAKE_PREAMBLE, CMAKE_PREAMBLE + fetch, 1)

    def check_first_build(self):
        checkout = os.path.join(self.deps_dir, "dep-src")
        # A working tree that the walk would stamp, were it not pruned.
        self.assertEqual(self.git(checkout, "describe", "--tags"), DEPENDENCY_TAG)
        self.assertNoHeaders(os.fsencode(checkout))
        self.assertNoHeaders(self.path("sample", *self.pruned_repository.split("/")))
        # The walk does reach third_party/: the pattern alone kept lib out.
        stamped = self.path("sample", *self.stamped_repository.split("/"))
        for name in (b"version.h", b"version_mb.h"):
            self.assertTrue(os.path.isfile(os.path.join(stamped, name)), name)


class CMakeRecipeInSourceFolder(CMakeScenario):
    """The package recipe unchanged in src/CMakeLists.txt, which the
    project's top-level CMakeLists.txt adds with add_subdirectory(src): ROOT
    is the working tree that holds it, not src/."""

    generator = "Ninja"
    use = "package"
    source_folder = "src"
    includer_object = os.path.join("src", "CMakeFiles", "app.dir", "main.cpp.o")
    program_name = os.path.join("src", "app")

    test_targets_that_share_a_root_share_its_stamp = None
    test_a_root_is_stamped_with_one_set_of_options = None
    test_a_failing_git_fails_the_build_unless_errors_are_allowed = None

    def set_up_build(self, sample, rebuild_on_change):
        recipe = self.cmake_lists(rebuild_on_change).replace(CMAKE_PREAMBLE, "", 1)
        with open(os.path.join(sample.path, self.source_folder, "CMakeLists.txt"), "w") as f:
            f.write(recipe)
        self.extra_cmake = ""
        self.cmake_lists = lambda _: CMAKE_PREAMBLE + f"add_subdirectory({self.source_folder})\n"
        super().set_up_build(sample, rebuild_on_change)

    def check_first_build(self):
        for name in (b"version.h", b"version_mb.h"):
            self.assertTrue(os.path.isfile(os.path.join(self.sample.path.encode(), name)), name)
        self.assertNoHeaders(self.path("sample", self.source_folder))

    def test_a_root_without_a_working_tree_fails_the_configure(self):
        self.extra_cmake = ""
        with self.assertRaises(AssertionError) as failure:
            self.start_with_root("${CMAKE_CURRENT_SOURCE_DIR}")
        self.assertIn("INCLUDE_ROOT stamps ROOT itself, but ROOT (" + os.path.join(
            self.sample.path, self.source_folder) + ") is not the top of a git working tree",
            " ".join(str(failure.exception).split()))

    def start_with_root(self, root):
        original = CMakeScenario.cmake_lists

        def with_root(this, rebuild_on_change):
            return original(this, rebuild_on_change).replace(
                STAMP_CALL, STAMP_CALL[:-1] + f' ROOT "{root}")')
        self.cmake_lists = lambda flag: with_root(self, flag)
        return self.start()


class FirstBuildOnly:
    """For a variant of a layout whose difference shows in the first build:
    only the test that checks it is kept."""

    test_an_unchanged_tree_compiles_nothing_with_rebuild_on_change = None
    test_a_new_commit_with_rebuild_on_change_recompiles_only_the_includer = None
    test_a_new_commit_without_rebuild_on_change_compiles_nothing_until_a_clean_build = None


class PlainMakefile(BuildScenario):
    """The README's Makefile recipe, built in the sample's own folder."""

    includer_object = "main.o"

    def set_up_build(self, sample, rebuild_on_change):
        path = os.path.join(sample.path, "Makefile")
        with open(path, "w") as f:
            f.write(e2e.readme_block("makefile"))
        past = os.stat(os.path.join(sample.path, "main.cpp")).st_mtime
        os.utime(path, (past, past))
        self.build_dir = sample.path
        flags = "--include-root --rebuild-on-change" if rebuild_on_change else "--include-root"
        self.make_variables = [f"VERSTAMP={e2e.VERSTAMP}", f"VERSTAMP_FLAGS={flags}",
                               f"CXX={e2e.SAMPLE_CXX}"]

    def build(self, target=None):
        return e2e.run(["make", "-C", self.build_dir, *self.make_variables,
                        *([target] if target else [])], env=self.env)

    def clean_build(self):
        self.build("clean")
        return self.build()


class ReleaseArchive(CMakeScenario):
    """The sample as `git archive` exports it, no .git: the README's archive
    recipe stamps it with FALLBACK, so it builds and shows that text."""

    generator = "Ninja"
    use = "package"
    test_an_unchanged_tree_compiles_nothing = None
    test_an_unchanged_tree_compiles_nothing_with_rebuild_on_change = None
    test_a_new_commit_with_rebuild_on_change_recompiles_only_the_includer = None
    test_a_new_commit_without_rebuild_on_change_compiles_nothing_until_a_clean_build = None
    test_targets_that_share_a_root_share_its_stamp = None
    test_a_root_is_stamped_with_one_set_of_options = None
    test_a_failing_git_fails_the_build_unless_errors_are_allowed = None

    def test_an_archive_builds_with_the_fallback_text(self):
        sample = e2e.Sample(self)
        archive = os.path.join(self.tmp, "archive")
        os.makedirs(archive)
        exported = subprocess.run(["git", "archive", "HEAD"], cwd=sample.path, env=self.env,
                                  stdout=subprocess.PIPE, check=True).stdout
        subprocess.run(["tar", "-x", "-C", archive], input=exported, check=True)
        self.assertFalse(os.path.exists(os.path.join(archive, ".git")))
        recipe = e2e.readme_block("cmake-archive")
        with open(os.path.join(archive, "CMakeLists.txt"), "w") as f:
            f.write("cmake_minimum_required(VERSION 3.25)\n" + recipe)
        self.build_dir = os.path.join(self.tmp, "build")
        e2e.run([e2e.CMAKE, "-S", archive, "-B", self.build_dir, "-G", self.generator,
                 f"-DCMAKE_CXX_COMPILER={e2e.SAMPLE_CXX}", f"-DCMAKE_PREFIX_PATH={self.prefix}"],
                env=self.env)
        out = self.build()
        self.assertStampRan(out, "1.4.0")
        self.assertEqual(self.printed(), "1.4.0")
        # A second build compiles nothing: the fallback headers are back-dated too.
        before = self.outputs()
        self.build()
        self.assertEqual(e2e.changed(before, self.outputs()), set())
