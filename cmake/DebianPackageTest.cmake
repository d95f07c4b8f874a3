# The Debian package, made as a packager would make it (cpack -G DEB) and then looked into: its
# control fields, the files Debian asks for, the libraries where they belong; then lintian on
# it, when lintian is installed, which must report no error. Run by the test debian_package:
#   cmake -DBUILD_DIR=... -DWORK_DIR=... -DDPKG_DEB=... [-DLINTIAN=...] -P DebianPackageTest.cmake
foreach(var BUILD_DIR WORK_DIR DPKG_DEB)
  if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
    message(FATAL_ERROR "DebianPackageTest: ${var} not given")
  endif()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/RunStep.cmake)

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
run_step("cpack -G DEB" ${CMAKE_CPACK_COMMAND} -G DEB --config ${BUILD_DIR}/CPackConfig.cmake
         -B ${WORK_DIR})
file(GLOB packages ${WORK_DIR}/*.deb)
list(LENGTH packages count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one .deb, found: ${packages}")
endif()

# The control fields a distribution reads, Depends as dpkg-shlibdeps found it.
run_step("dpkg-deb --info" ${DPKG_DEB} --info ${packages})
set(info "${step_output}")
foreach(field "Package: blitfield" "Maintainer: [^\n]+<[^\n]+@[^\n]+>" "Section: devel"
        "Depends: [^\n]*libc6 \\(>=" "Depends: [^\n]*libstdc\\+\\+6")
  if(NOT info MATCHES "\n ${field}")
    message(FATAL_ERROR "the control file lacks ${field}:\n${info}")
  endif()
endforeach()
foreach(control shlibs triggers)
  if(NOT info MATCHES " ${control} *\n")
    message(FATAL_ERROR "the package has no ${control} control file:\n${info}")
  endif()
endforeach()

run_step("dpkg-deb --contents" ${DPKG_DEB} --contents ${packages})
set(listing "${step_output}")
foreach(file usr/share/doc/blitfield/copyright usr/share/doc/blitfield/changelog.Debian.gz
        usr/lib/blitfield/libblitfield.so usr/lib/blitfield/libwin32standin.so
        usr/lib/libzunohost.so.0 usr/include/zunohost/zunohost.h)
  if(NOT listing MATCHES " \\./${file}[ \n]")
    message(FATAL_ERROR "the package lacks /${file}:\n${listing}")
  endif()
endforeach()
if(listing MATCHES "/lib/libwin32standin")
  message(FATAL_ERROR "the stand-in is in the public library folder:\n${listing}")
endif()

if(NOT LINTIAN)
  message(STATUS "lintian is not installed (scripts/setup package): the package was not linted")
  return()
endif()
execute_process(COMMAND ${LINTIAN} --fail-on error ${packages} RESULT_VARIABLE rc
                OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "lintian reports errors (${rc}):\n${out}\n${err}")
endif()
message(STATUS "lintian: no errors\n${out}")
