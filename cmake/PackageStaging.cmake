# Run by CPack on the staged tree before it makes a package of it (CPACK_PRE_BUILD_SCRIPTS).
#   DEB  the copyright file (the licence) and the compressed changelog in the documentation
#        folder, where Debian looks for them
#   ZIP  the Windows build's DLL stripped, with a link to its debug file, which is left beside
#        the archive (CPACK_PACKAGE_DIRECTORY)

function(staging_run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}): ${err}")
  endif()
endfunction()

if(CPACK_GENERATOR STREQUAL "DEB")
  set(doc "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_BLITFIELD_DOCDIR}")
  if(NOT IS_DIRECTORY "${doc}")
    message(FATAL_ERROR "no documentation folder in the staged package: ${doc}")
  endif()
  file(COPY_FILE "${CPACK_RESOURCE_FILE_LICENSE}" "${doc}/copyright")
  # gzip -9n: best compression, no name or time stamp, as Debian's tools write it.
  staging_run("compressing the changelog" gzip -9n -c "${CPACK_BLITFIELD_DEBIAN_CHANGELOG}"
              OUTPUT_FILE "${doc}/changelog.Debian.gz")
elseif(CPACK_GENERATOR STREQUAL "ZIP" AND CPACK_BLITFIELD_OBJCOPY)
  file(GLOB_RECURSE dlls "${CPACK_TEMPORARY_DIRECTORY}/*.dll")
  foreach(dll IN LISTS dlls)
    get_filename_component(name "${dll}" NAME)
    set(debug "${CPACK_PACKAGE_DIRECTORY}/${name}.debug")
    file(MAKE_DIRECTORY "${CPACK_PACKAGE_DIRECTORY}")
    staging_run("keeping the debug file of ${name}" ${CPACK_BLITFIELD_OBJCOPY} --only-keep-debug
                "${dll}" "${debug}")
    staging_run("stripping ${name}" ${CPACK_BLITFIELD_OBJCOPY} --strip-all
                "--add-gnu-debuglink=${debug}" "${dll}")
  endforeach()
endif()
