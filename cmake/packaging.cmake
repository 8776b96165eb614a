# What `cmake --install` puts beside the executable (which src/ installs to
# bin): the man page, README and LICENSE (on Linux also the copyright file
# and changelog that Debian's policy asks for), and the CMake package that gives
# consumers verstamp::verstamp and verstamp_stamp(). At the top level, CPack
# makes the packages of the `package` target from the same rules.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

if(WIN32)
  # The zip is unpacked by hand: README and LICENSE where the user looks first.
  set(verstamp_doc_destination .)
else()
  set(verstamp_doc_destination ${CMAKE_INSTALL_DOCDIR})
  include(cmake/debian_docs.cmake)
  install(FILES ${verstamp_man_page_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${verstamp_copyright} ${verstamp_changelog_gz}
          DESTINATION ${verstamp_doc_destination})
endif()
install(FILES README.md LICENSE DESTINATION ${verstamp_doc_destination})
if(WIN32)
  # The MSBuild targets, which look for the program in ../bin.
  install(FILES msbuild/verstamp.props msbuild/verstamp.targets DESTINATION msbuild)
endif()

# The executable's folder as src/CMakeLists.txt installs it, relative to the
# prefix, so that the package can be moved with its prefix (a .deb unpacked
# anywhere, a zip in any folder).
set(VERSTAMP_INSTALL_BINDIR bin)
set(verstamp_cmake_destination ${CMAKE_INSTALL_LIBDIR}/cmake/verstamp)
configure_package_config_file(cmake/verstampConfig.cmake.in
  ${PROJECT_BINARY_DIR}/verstampConfig.cmake
  INSTALL_DESTINATION ${verstamp_cmake_destination}
  PATH_VARS VERSTAMP_INSTALL_BINDIR)
# A build tool: the consumer's pointer size says nothing about whether it runs.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/verstampConfigVersion.cmake
  COMPATIBILITY SameMajorVersion
  ARCH_INDEPENDENT)
install(FILES
  ${PROJECT_BINARY_DIR}/verstampConfig.cmake
  ${PROJECT_BINARY_DIR}/verstampConfigVersion.cmake
  cmake/verstamp_stamp.cmake
  DESTINATION ${verstamp_cmake_destination})

if(NOT PROJECT_IS_TOP_LEVEL)
  # A consumer's packages are its own business.
  return()
endif()

# The .tar.gz is for the other Linux systems, whose C library and C++
# runtime may be older than the build machine's or another one (musl): its
# program is linked statically, glibc, libstdc++ and libgcc included, and
# needs only a kernel as old as the one glibc's static build asks for. The
# .deb keeps the program linked against the system's libraries, as Debian's
# policy asks. glibc warns at link time of every call (getpwnam,
# getaddrinfo, dlopen, iconv_open) that makes a static program load its
# shared libraries after all: --fatal-warnings makes such a call fail the
# build. The sanitizers' builds have no static runtime to link.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT (VERSTAMP_SANITIZE OR VERSTAMP_SANITIZE_THREADS
                                               OR VERSTAMP_BUILD_FUZZERS))
  add_executable(verstamp_static src/app/main_posix.cc)
  target_link_libraries(verstamp_static PRIVATE verstamp_core verstamp_warnings)
  target_link_options(verstamp_static PRIVATE -static -Wl,--fatal-warnings)
  set_target_properties(verstamp_static PROPERTIES OUTPUT_NAME verstamp
                        RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/static)
  # Only the .tar.gz holds it (cmake/package_tools.cmake); `cmake --install`
  # installs the program of the .deb.
  install(TARGETS verstamp_static RUNTIME DESTINATION bin COMPONENT verstamp_static_program
          EXCLUDE_FROM_ALL)
  set(CPACK_VERSTAMP_STATIC_PROGRAM ON)
  set(CPACK_VERSTAMP_BINARY_DIR ${PROJECT_BINARY_DIR})
endif()

set(VERSTAMP_PACKAGE_CONTACT "verstamp developers <verstamp@example.invalid>"
  CACHE STRING "Maintainer named in the .deb")

set(CPACK_PACKAGE_NAME verstamp)
set(CPACK_PACKAGE_VENDOR "the verstamp developers")
set(CPACK_PACKAGE_CONTACT "${VERSTAMP_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# Lines of Debian's width: the .deb's long description keeps them.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "verstamp walks a directory tree, asks git to describe each working tree it"
  "finds and writes version.h (UTF-16LE, for <tchar.h> builds) and"
  "version_mb.h (narrow) into it, back-dated to the directory's creation time"
  "so that builds are not triggered by them. It is meant to run before every"
  "build.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/checksums.cmake)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/package_tools.cmake)

if(WIN32)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(verstamp_system win64)
  else()
    set(verstamp_system win32)
  endif()
  set(CPACK_GENERATOR ZIP)
  # The NuGet package is made from the zip's files, before their checksums.
  configure_file(nuget/verstamp.nuspec.in ${PROJECT_BINARY_DIR}/verstamp.nuspec @ONLY)
  set(CPACK_VERSTAMP_NUSPEC ${PROJECT_BINARY_DIR}/verstamp.nuspec)
  set(CPACK_VERSTAMP_NUGET_SOURCES ${PROJECT_SOURCE_DIR}/nuget)
  set(CPACK_VERSTAMP_CMAKE_COMMAND ${CMAKE_COMMAND})
  set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/nuget_package.cmake
    ${CPACK_POST_BUILD_SCRIPTS})
else()
  string(TOLOWER "${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}" verstamp_system)
  set(CPACK_GENERATOR TGZ DEB)
endif()
set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${verstamp_system})

# The .deb: named and laid out as Debian's own packages are (verstamp_X.Y.Z_
# <dpkg architecture>.deb, under /usr), its library dependencies found by
# dpkg-shlibdeps, and git, without which it stamps nothing.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_DEPENDS git)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
