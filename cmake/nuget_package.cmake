# CPack post-build script of the Windows zip: makes verstamp.X.Y.Z.nupkg, a
# native NuGet package, from the files the zip was made of (the stripped
# verstamp.exe, the MSBuild targets, README and LICENSE), so that the two
# hold the same targets. A .nupkg is a zip with the .nuspec at its top and
# the two parts of the Open Packaging Conventions that name its contents;
# CMake makes it, so that no NuGet program is needed, with the same bytes on
# every machine: fixed modes, and a fixed time read in UTC (a zip stores
# local time).
set(staged "${CPACK_TEMPORARY_DIRECTORY}")
set(layout "${CPACK_TOPLEVEL_DIRECTORY}/nuget-layout")
file(REMOVE_RECURSE "${layout}")
file(MAKE_DIRECTORY "${layout}/build/native" "${layout}/tools" "${layout}/_rels")

set(readable OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(COPY "${staged}/msbuild/verstamp.props" "${staged}/msbuild/verstamp.targets"
     DESTINATION "${layout}/build/native" FILE_PERMISSIONS ${readable})
file(COPY "${staged}/bin/verstamp.exe" DESTINATION "${layout}/tools"
     FILE_PERMISSIONS ${readable} OWNER_EXECUTE GROUP_EXECUTE WORLD_EXECUTE)
file(COPY "${staged}/README.md" "${staged}/LICENSE" "${CPACK_VERSTAMP_NUSPEC}"
     DESTINATION "${layout}" FILE_PERMISSIONS ${readable})
file(COPY "${CPACK_VERSTAMP_NUGET_SOURCES}/_rels/.rels" DESTINATION "${layout}/_rels"
     FILE_PERMISSIONS ${readable})
file(COPY "${CPACK_VERSTAMP_NUGET_SOURCES}/content_types.xml" DESTINATION "${layout}"
     FILE_PERMISSIONS ${readable})
file(RENAME "${layout}/content_types.xml" "${layout}/[Content_Types].xml")

set(nupkg "${CPACK_PACKAGE_DIRECTORY}/verstamp.${CPACK_PACKAGE_VERSION}.nupkg")
execute_process(
  COMMAND "${CPACK_VERSTAMP_CMAKE_COMMAND}" -E env TZ=UTC0
          "${CPACK_VERSTAMP_CMAKE_COMMAND}" -E tar cf "${nupkg}" --format=zip
          "--mtime=2000-01-01 00:00:00 UTC" --
          verstamp.nuspec "[Content_Types].xml" _rels/.rels
          build/native/verstamp.props build/native/verstamp.targets
          tools/verstamp.exe README.md LICENSE
  WORKING_DIRECTORY "${layout}"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE "${nupkg}")
  message(FATAL_ERROR "the NuGet package could not be made: ${status}")
endif()
file(REMOVE_RECURSE "${layout}")
# Its checksum beside it, as checksums.cmake writes the zip's.
list(APPEND CPACK_PACKAGE_FILES "${nupkg}")
