# CPack project config file, read by cpack for each generator it runs
# (CPACK_GENERATOR names that one). Without dpkg-shlibdeps, CPack still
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
