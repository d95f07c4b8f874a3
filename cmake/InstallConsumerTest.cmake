# The installed tree, as somebody else's project sees it: installs the build into a fresh prefix,
# builds tests/consumer against that prefix alone (find_package(blitfield), and pkg-config where
# the build machine runs the programs) and runs what it built. Run by the test install_consumer:
#   cmake -DBUILD_DIR=... -DWORK_DIR=... -DSOURCE_DIR=... -DGENERATOR=... -DBUILD_TYPE=...
#         -DCXX_COMPILER=... -DLIBDIR=... [-DTOOLCHAIN_FILE=... -DEMULATOR=...]
#         -P InstallConsumerTest.cmake
foreach(var BUILD_DIR WORK_DIR SOURCE_DIR GENERATOR CXX_COMPILER LIBDIR)
  if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
    message(FATAL_ERROR "InstallConsumerTest: ${var} not given")
  endif()
endforeach()

function(run_step what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}\n${err}")
  endif()
  set(step_output "${out}${err}" PARENT_SCOPE)
endfunction()

set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
run_step("cmake --install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

# What a packager looks for.
set(expected
    include/zunohost/host/zunohost.h include/zunohost/hostapi/host_interface.h
    include/zunohost/pixels/pixels.h include/zunohost/platform/win32.h
    ${LIBDIR}/cmake/blitfield/blitfieldConfig.cmake
    ${LIBDIR}/cmake/blitfield/blitfieldConfigVersion.cmake
    ${LIBDIR}/pkgconfig/zunohost.pc ${LIBDIR}/pkgconfig/blitfield.pc
    share/doc/blitfield/reference.md share/doc/blitfield/CHANGELOG.md)
foreach(file IN LISTS expected)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
file(GLOB plugin ${prefix}/${LIBDIR}/blitfield/*blitfield*)
if(NOT plugin)
  message(FATAL_ERROR "no plug-in under ${LIBDIR}/blitfield")
endif()
# Nothing installed may point back into the build tree.
file(GLOB_RECURSE text_files ${prefix}/*.cmake ${prefix}/*.pc)
foreach(file IN LISTS text_files plugin)
  file(STRINGS ${file} hits REGEX "${BUILD_DIR}/")
  if(hits)
    message(FATAL_ERROR "${file} names the build tree: ${hits}")
  endif()
endforeach()

set(configure_args -S ${SOURCE_DIR} -B ${WORK_DIR}/build -G ${GENERATOR}
    -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_PREFIX_PATH=${prefix})
if(BUILD_TYPE)
  list(APPEND configure_args -DCMAKE_BUILD_TYPE=${BUILD_TYPE})
endif()
if(TOOLCHAIN_FILE)
  # The toolchain searches the target's root only; name the package's folder directly.
  list(APPEND configure_args -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN_FILE}
       -Dblitfield_DIR=${prefix}/${LIBDIR}/cmake/blitfield -DCONSUMER_PKGCONFIG=OFF)
endif()
set(ENV{PKG_CONFIG_PATH} ${prefix}/${LIBDIR}/pkgconfig)
run_step("configuring the consumer" ${CMAKE_COMMAND} ${configure_args})
run_step("building the consumer" ${CMAKE_COMMAND} --build ${WORK_DIR}/build)

file(GLOB programs ${WORK_DIR}/build/consumer ${WORK_DIR}/build/consumer.exe
     ${WORK_DIR}/build/consumer_pc ${WORK_DIR}/build/consumer_pc.exe)
if(NOT programs)
  message(FATAL_ERROR "the consumer build made no program")
endif()
# Each program names the plug-in it loaded, which must be the installed one.
foreach(program IN LISTS programs)
  run_step("running ${program}" ${EMULATOR} ${program})
  if(NOT step_output MATCHES "consumer: ok")
    message(FATAL_ERROR "${program} did not report success:\n${step_output}")
  endif()
  string(FIND "${step_output}" "${prefix}/" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${program} did not load the plug-in from ${prefix}:\n${step_output}")
  endif()
  message(STATUS "${program}: ${step_output}")
endforeach()
