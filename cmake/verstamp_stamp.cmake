# verstamp_stamp(<target> [ROOT <dir>] [INCLUDE_ROOT] [REBUILD_ON_CHANGE]
#                [HIDE_HEADERS] [PRUNE <pattern>...] [DIRTY] [COMMIT_TIME]
#                [FIRST_PARENT] [MATCH <pattern>...] [EXCLUDE <pattern>...]
#                [FALLBACK <text>] [TEMPLATES <file.in>...] [ALLOW_ERRORS])
#
# Runs verstamp::verstamp on ROOT (default: the top of the git working tree
# that holds the calling CMakeLists.txt, else the project's source folder)
# before <target> is compiled, on every build, and makes ROOT a PRIVATE
# include directory of <target>, so that "version_mb.h" is found from any
# source folder. The stamp runs with --strict unless ALLOW_ERRORS is
# given: a repository whose line shows an ERROR (git failed, a header could
# not be written) would otherwise leave the previous build's headers in
# place, and the build would compile a wrong version without a word. A build tree inside ROOT is pruned: the checkouts
# FetchContent makes there are not the project's. Loaded both by the
# installed package (verstampConfig.cmake) and by verstamp's own project, so
# that find_package, add_subdirectory and FetchContent give the same function.
#
# The headers of ROOT are the stamp's byproducts: Ninja then looks at their
# times again after verstamp ran, so a back-dated header recompiles nothing
# and one that --rebuild-on-change left new recompiles its includers in the
# same build. Byproducts are generated files, so a clean removes them; the
# next build writes them again.
include_guard(GLOBAL)

function(verstamp_stamp target)
  cmake_parse_arguments(PARSE_ARGV 1 arg
    "INCLUDE_ROOT;REBUILD_ON_CHANGE;HIDE_HEADERS;DIRTY;COMMIT_TIME;FIRST_PARENT;ALLOW_ERRORS"
    "ROOT;FALLBACK" "PRUNE;MATCH;EXCLUDE;TEMPLATES")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "verstamp_stamp: unknown arguments: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT TARGET ${target})
    message(FATAL_ERROR "verstamp_stamp: ${target} is not a target")
  endif()
  if(NOT TARGET verstamp::verstamp)
    message(FATAL_ERROR "verstamp_stamp: verstamp::verstamp is not defined here; "
                        "call find_package(verstamp) in this directory or above it")
  endif()

  if(DEFINED arg_ROOT)
    set(root "${arg_ROOT}")
  else()
    # The working tree that holds the calling CMakeLists.txt, so that the
    # recipe works unchanged in src/CMakeLists.txt; outside any (a source
    # archive), the project's source folder.
    set(root "${PROJECT_SOURCE_DIR}")
    set(folder "${CMAKE_CURRENT_SOURCE_DIR}")
    while(TRUE)
      if(EXISTS "${folder}/.git")
        set(root "${folder}")
        break()
      endif()
      cmake_path(GET folder PARENT_PATH parent)
      if(parent STREQUAL folder)
        break()
      endif()
      set(folder "${parent}")
    endwhile()
  endif()
  # The byproducts must name the headers exactly as the compiler's dependency
  # files do, or Ninja takes them for other files.
  cmake_path(ABSOLUTE_PATH root BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE)
  if(root MATCHES "^(.*[^/])/$")
    set(root "${CMAKE_MATCH_1}")
  endif()

  if(arg_INCLUDE_ROOT AND NOT DEFINED arg_FALLBACK AND NOT EXISTS "${root}/.git")
    message(FATAL_ERROR "verstamp_stamp: INCLUDE_ROOT stamps ROOT itself, but ROOT (${root}) "
                        "is not the top of a git working tree: give ROOT the folder that holds "
                        ".git, or FALLBACK for a tree without one")
  endif()

  set(options "")
  if(NOT arg_ALLOW_ERRORS)
    list(APPEND options --strict)
  endif()
  # Each flag gives the option of its name: DIRTY gives --dirty.
  foreach(flag INCLUDE_ROOT REBUILD_ON_CHANGE HIDE_HEADERS DIRTY COMMIT_TIME FIRST_PARENT)
    if(arg_${flag})
      string(TOLOWER "--${flag}" option)
      string(REPLACE "_" "-" option "${option}")
      list(APPEND options ${option})
    endif()
  endforeach()
  foreach(pattern IN LISTS arg_PRUNE)
    list(APPEND options --prune "${pattern}")
  endforeach()
  foreach(pattern IN LISTS arg_MATCH)
    list(APPEND options "--match=${pattern}")
  endforeach()
  foreach(pattern IN LISTS arg_EXCLUDE)
    list(APPEND options "--exclude=${pattern}")
  endforeach()
  if(DEFINED arg_FALLBACK)
    if(NOT arg_INCLUDE_ROOT)
      message(FATAL_ERROR "verstamp_stamp: FALLBACK stamps ROOT itself, so it needs INCLUDE_ROOT")
    endif()
    list(APPEND options "--fallback=${arg_FALLBACK}")
  endif()
  set(template_outputs "")
  foreach(template IN LISTS arg_TEMPLATES)
    list(APPEND options --template "${template}")
    # The root's own output is known here, and is a byproduct like the headers.
    if(arg_INCLUDE_ROOT AND template MATCHES "^(.+)\\.in$")
      cmake_path(APPEND root "${CMAKE_MATCH_1}" OUTPUT_VARIABLE output)
      list(APPEND template_outputs "${output}")
    endif()
  endforeach()
  # The build tree, and FetchContent's checkouts wherever they are put, when
  # they lie inside ROOT: each as a path pattern ("/" first) that names that
  # one directory, its "[", "*" and "?" made to stand for themselves.
  set(generated_trees "${CMAKE_BINARY_DIR}")
  if(FETCHCONTENT_BASE_DIR)
    list(APPEND generated_trees "${FETCHCONTENT_BASE_DIR}")
  endif()
  foreach(tree IN LISTS generated_trees)
    cmake_path(ABSOLUTE_PATH tree NORMALIZE)
    cmake_path(RELATIVE_PATH tree BASE_DIRECTORY "${root}" OUTPUT_VARIABLE relative)
    cmake_path(IS_PREFIX root "${tree}" NORMALIZE inside)
    if(inside AND NOT relative STREQUAL "." AND NOT relative STREQUAL "")
      string(REGEX REPLACE "([][*?])" "[\\1]" relative "${relative}")
      string(REPLACE "[]]" "]" relative "${relative}")
      list(APPEND options --prune "/${relative}")
    endif()
  endforeach()

  # Targets that share a ROOT share its stamp: two rules that both write the
  # same headers are an error for Ninja.
  string(MD5 key "${root}")
  get_property(stamp GLOBAL PROPERTY verstamp_stamp_${key})
  get_property(stamp_options GLOBAL PROPERTY verstamp_stamp_options_${key})
  if(stamp)
    if(NOT stamp_options STREQUAL options)
      message(FATAL_ERROR "verstamp_stamp: ${root} is already stamped by ${stamp} "
                          "with other options (${stamp_options})")
    endif()
  else()
    set(stamp ${target}_verstamp)
    cmake_path(APPEND root version.h OUTPUT_VARIABLE wide_header)
    cmake_path(APPEND root version_mb.h OUTPUT_VARIABLE narrow_header)
    add_custom_target(${stamp}
      COMMAND verstamp::verstamp ${options} -- "${root}"
      BYPRODUCTS "${wide_header}" "${narrow_header}" ${template_outputs}
      COMMENT "Stamping version headers in ${root}"
      VERBATIM)
    set_property(GLOBAL PROPERTY verstamp_stamp_${key} ${stamp})
    set_property(GLOBAL PROPERTY verstamp_stamp_options_${key} "${options}")
  endif()
  add_dependencies(${target} ${stamp})
  target_include_directories(${target} PRIVATE "${root}")
endfunction()
