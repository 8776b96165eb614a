"""The sample project built the ways the README shows, with real git, real
build tools and real file times: the first build prints the tag's version; a
build with nothing changed compiles nothing; after a new commit,
REBUILD_ON_CHANGE (--rebuild-on-change) recompiles only the file that
includes the header, and without it nothing is recompiled until a clean
build; a git that fails in the sample fails a CMake build, unless
ALLOW_ERRORS lets it go on. One class per way of building, so that CTest
runs them side by side."""

import unittest

import scenarios


class CMakeNinjaPackage(scenarios.CMakeScenario):
    generator = "Ninja"
    use = "package"


class CMakeMakefilesPackage(scenarios.CMakeScenario):
    generator = "Unix Makefiles"
    use = "package"


class CMakeNinjaFetchContent(scenarios.InTree, scenarios.CMakeScenario):
    generator = "Ninja"
    use = "fetchcontent"


class CMakeMakefilesSubdirectory(scenarios.InTree, scenarios.CMakeScenario):
    generator = "Unix Makefiles"
    use = "subdirectory"


class CMakeNinjaProjectLayout(scenarios.CMakeProjectLayout):
    pass


class CMakeNinjaProjectLayoutBracketedBuildFolder(scenarios.FirstBuildOnly,
                                                  scenarios.CMakeProjectLayout):
    # A build tree whose name would be a pattern of other names if its
    # brackets were not made to stand for themselves.
    build_folder = "build[1]"


class CMakeNinjaProjectLayoutDepsOutsideTheBuild(scenarios.FirstBuildOnly,
                                                 scenarios.CMakeProjectLayout):
    # FETCHCONTENT_BASE_DIR in the project, beside the build tree.
    deps_folder = "deps"


class CMakeNinjaRecipeInSourceFolder(scenarios.FirstBuildOnly,
                                     scenarios.CMakeRecipeInSourceFolder):
    pass


class CMakeNinjaReleaseArchive(scenarios.ReleaseArchive):
    pass


class Makefile(scenarios.PlainMakefile):
    pass


if __name__ == "__main__":
    unittest.main()
