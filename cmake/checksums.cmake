# CPack post-build script: writes <package>.sha256 beside each package, in
# the format that `sha256sum -c` reads (hash, two spaces, file name), so that
# a download can be checked with the usual tool on any system. CPack runs it
# while the packages still stand in its staging folder, before it copies them
# to CPACK_PACKAGE_DIRECTORY: the checksums go where the packages will be.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  file(SHA256 "${package}" hash)
  cmake_path(GET package FILENAME name)
  file(WRITE "${CPACK_PACKAGE_DIRECTORY}/${name}.sha256" "${hash}  ${name}\n")
endforeach()
