# CPack project config file, read by cpack for each generator it runs
# (CPACK_GENERATOR names that one): which program each package holds, and
# the tools the .deb needs.
#
# The .tar.gz holds the static program, the .deb the one linked against the
# system's libraries; every other file is the same in both.
if(CPACK_VERSTAMP_STATIC_PROGRAM)
  if(CPACK_GENERATOR STREQUAL "TGZ")
    set(program_component verstamp_static_program)
  else()
    set(program_component verstamp_program)
  endif()
  set(CPACK_INSTALL_CMAKE_PROJECTS
    "${CPACK_VERSTAMP_BINARY_DIR};verstamp;Unspecified;/"
    "${CPACK_VERSTAMP_BINARY_DIR};verstamp;${program_component};/")
endif()

# Without dpkg-shlibdeps, CPack still
# makes the .deb, silently, with git as its only dependency, so that it
# installs where its C and C++ libraries are missing; and without file it
# stops with a message that names no package. Both are asked for here, by
# their Debian packages, before anything is made.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(missing "")
  foreach(tool_in_package IN ITEMS "dpkg-shlibdeps:dpkg-dev" "file:file")
    string(REPLACE ":" ";" tool_in_package "${tool_in_package}")
    list(GET tool_in_package 0 tool)
    list(GET tool_in_package 1 package)
    find_program(found_${tool} ${tool} NO_CACHE)
    if(NOT found_${tool})
      list(APPEND missing "${package} (${tool})")
    endif()
  endforeach()
  if(missing)
    list(JOIN missing ", " missing)
    message(FATAL_ERROR "The .deb's library dependencies need these Debian packages, missing "
                        "here: ${missing}. scripts/dependencies.sh package installs them.")
  endif()
endif()
