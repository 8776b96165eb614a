# The documents a Debian package must carry, in the form its policy asks
# for, made from the project's own files so that they cannot drift apart:
# - verstamp_copyright: /usr/share/doc/verstamp/copyright in the
#   machine-readable format (copyright-format 1.0), from LICENSE;
# - verstamp_man_page_gz, verstamp_changelog_gz: doc/verstamp.1 and
#   doc/changelog (Debian's changelog format, as a native package keeps it)
#   compressed with gzip -9n, which leaves out the name and time, so that
#   the same sources give the same bytes.
# Every Linux install gets the same files, so that the .deb, the .tar.gz and
# `cmake --install` hold one layout.

find_program(VERSTAMP_GZIP gzip REQUIRED)

# LICENSE is the MIT licence under a "Copyright (c) YEAR HOLDER" line;
# Debian names that licence "Expat" ("MIT" names several).
file(READ ${PROJECT_SOURCE_DIR}/LICENSE verstamp_license)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
if(NOT verstamp_license MATCHES "^MIT License\n\nCopyright \\(c\\) ([^\n]+)\n\n(.*[^\n])\n*$")
  message(FATAL_ERROR "LICENSE is no longer the MIT licence under one copyright line: "
                      "cmake/debian_docs.cmake makes the copyright file from it")
endif()
set(verstamp_copyright_holder "${CMAKE_MATCH_1}")
# The licence text as a field's continuation lines: each line indented by
# one space, an empty one written " .".
string(REPLACE "\n\n" "\n.\n" verstamp_license_field "${CMAKE_MATCH_2}")
string(REPLACE "\n" "\n " verstamp_license_field " ${verstamp_license_field}")
set(verstamp_copyright ${PROJECT_BINARY_DIR}/debian/copyright)
file(CONFIGURE OUTPUT ${verstamp_copyright} @ONLY CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: verstamp

Files: *
Copyright: @verstamp_copyright_holder@
License: Expat
@verstamp_license_field@
")

# gzip replaces the copy it is given with the compressed file.
function(verstamp_gzip source output)
  get_filename_component(name ${output} NAME_WLE)
  set(copy ${PROJECT_BINARY_DIR}/debian/${name})
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
    COMMAND ${VERSTAMP_GZIP} -9nf ${copy}
    DEPENDS ${source}
    COMMENT "Compressing ${name}"
    VERBATIM)
endfunction()
set(verstamp_man_page_gz ${PROJECT_BINARY_DIR}/debian/verstamp.1.gz)
set(verstamp_changelog_gz ${PROJECT_BINARY_DIR}/debian/changelog.gz)
verstamp_gzip(${PROJECT_SOURCE_DIR}/doc/verstamp.1 ${verstamp_man_page_gz})
verstamp_gzip(${PROJECT_SOURCE_DIR}/doc/changelog ${verstamp_changelog_gz})
add_custom_target(verstamp_debian_docs ALL DEPENDS ${verstamp_man_page_gz} ${verstamp_changelog_gz})
