# The release archive, made as a release would make it and then looked into: it holds the
# plug-in, the documentation and the licence (and, on Linux, the emulator's package files); the
# Windows archive's DLL is stripped, with a link to its debug file beside the archive. Run by the
# test release_archive:
#   cmake -DBUILD_DIR=... -DWORK_DIR=... -DWINDOWS=ON|OFF [-DOBJDUMP=...]
#         -P ReleaseArchiveTest.cmake
foreach(var BUILD_DIR WORK_DIR)
  if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
    message(FATAL_ERROR "ReleaseArchiveTest: ${var} not given")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(COMMAND ${CMAKE_CPACK_COMMAND} --config ${BUILD_DIR}/CPackConfig.cmake
                        -B ${WORK_DIR}
                WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE rc OUTPUT_VARIABLE out
                ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cpack failed (${rc}):\n${out}\n${err}")
endif()
file(GLOB archives ${WORK_DIR}/*.zip ${WORK_DIR}/*.tar.gz)
list(LENGTH archives count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one archive, found: ${archives}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${archives} RESULT_VARIABLE rc
                OUTPUT_VARIABLE listing)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cannot list ${archives}")
endif()

if(WINDOWS)
  set(wanted "/lib/blitfield/blitfield.dll$" "/share/doc/blitfield/reference.md$"
             "/share/doc/blitfield/CHANGELOG.md$" "/share/doc/blitfield/LICENSE$")
  # For the host's users only: nothing of the emulator.
  set(unwanted "zunohost")
else()
  set(wanted "/lib/blitfield/libblitfield.so$" "/lib/blitfield/libwin32standin.so$"
             "/lib/libzunohost.so.0$" "/include/zunohost/zunohost.h$"
             "/lib/cmake/blitfield/blitfieldConfig.cmake$" "/lib/pkgconfig/zunohost.pc$"
             "/share/doc/blitfield/reference.md$" "/share/doc/blitfield/LICENSE$")
  # The stand-in is private to the plug-in's folder.
  set(unwanted "/lib/libwin32standin")
endif()
string(REPLACE "\n" ";" entries "${listing}")
foreach(pattern IN LISTS wanted)
  set(found OFF)
  foreach(entry IN LISTS entries)
    if(entry MATCHES "${pattern}")
      set(found ON)
    endif()
  endforeach()
  if(NOT found)
    message(FATAL_ERROR "${archives} lacks ${pattern}:\n${listing}")
  endif()
endforeach()
foreach(pattern IN LISTS unwanted)
  if(listing MATCHES "${pattern}")
    message(FATAL_ERROR "${archives} holds ${pattern}:\n${listing}")
  endif()
endforeach()
# Whatever pictures the documentation has travel with it.
file(GLOB pictures RELATIVE ${CMAKE_CURRENT_LIST_DIR}/../docs ${CMAKE_CURRENT_LIST_DIR}/../docs/*.png)
foreach(picture IN LISTS pictures)
  if(NOT listing MATCHES "/share/doc/blitfield/${picture}")
    message(FATAL_ERROR "${archives} lacks docs/${picture}")
  endif()
endforeach()

# The DLL as shipped: stripped, still exporting its entry, and linked to the debug file that the
# packaging left beside the archive.
if(WINDOWS AND OBJDUMP)
  set(unpacked ${WORK_DIR}/unpacked)
  file(MAKE_DIRECTORY ${unpacked})
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${archives} WORKING_DIRECTORY ${unpacked}
                  RESULT_VARIABLE rc)
  file(GLOB_RECURSE dll ${unpacked}/*/blitfield.dll)
  if(NOT rc EQUAL 0 OR NOT dll)
    message(FATAL_ERROR "cannot unpack blitfield.dll from ${archives}")
  endif()
  if(NOT EXISTS ${WORK_DIR}/blitfield.dll.debug)
    message(FATAL_ERROR "no blitfield.dll.debug beside ${archives}")
  endif()
  execute_process(COMMAND ${OBJDUMP} -h -p -t ${dll} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} cannot read ${dll}")
  endif()
  if(NOT dump MATCHES "\\.gnu_debuglink")
    message(FATAL_ERROR "the shipped DLL has no link to its debug file")
  endif()
  if(NOT dump MATCHES "ZUNOPluginMain")
    message(FATAL_ERROR "the shipped DLL lost its export")
  endif()
  if(NOT dump MATCHES "SYMBOL TABLE:[\r\n]+no symbols")
    message(FATAL_ERROR "the shipped DLL still has its symbol table")
  endif()
endif()
message(STATUS "${archives}:\n${listing}")
