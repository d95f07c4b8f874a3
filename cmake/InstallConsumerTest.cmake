# The installed tree, as somebody else's project sees it: installs the build into a fresh prefix,
# checks its layout as a distribution would (on Linux: the public library folder holds versioned
# libraries only, run paths lead only into the private folder), builds tests/consumer against
# that prefix alone (find_package(blitfield), and pkg-config where the build machine runs the
# programs) and runs what it built. Run by the test install_consumer:
#   cmake -DBUILD_DIR=... -DWORK_DIR=... -DSOURCE_DIR=... -DGENERATOR=... -DBUILD_TYPE=...
#         -DCXX_COMPILER=... -DLIBDIR=... -DPLUGINDIR=... [-DREADELF=...]
#         [-DTOOLCHAIN_FILE=... -DEMULATOR=...] -P InstallConsumerTest.cmake
foreach(var BUILD_DIR WORK_DIR SOURCE_DIR GENERATOR CXX_COMPILER LIBDIR PLUGINDIR)
  if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
    message(FATAL_ERROR "InstallConsumerTest: ${var} not given")
  endif()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/RunStep.cmake)

set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
run_step("cmake --install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

# What a packager looks for. The include path is <prefix>/include, with one folder there.
set(expected
    include/zunohost/zunohost.h include/zunohost/hostapi/host_interface.h
    include/zunohost/hostapi/host_entry_list.h include/zunohost/pixels/pixels.h
    include/zunohost/platform/win32.h include/zunohost/platform/win32_subset.h
    ${LIBDIR}/cmake/blitfield/blitfieldConfig.cmake
    ${LIBDIR}/cmake/blitfield/blitfieldConfigVersion.cmake
    ${LIBDIR}/pkgconfig/zunohost.pc ${LIBDIR}/pkgconfig/blitfield.pc
    share/doc/blitfield/reference.md share/doc/blitfield/CHANGELOG.md share/doc/blitfield/LICENSE)
foreach(file IN LISTS expected)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
file(GLOB include_folders RELATIVE ${prefix}/include ${prefix}/include/*)
if(NOT include_folders STREQUAL "zunohost")
  message(FATAL_ERROR "include/ holds more than zunohost/: ${include_folders}")
endif()
file(GLOB plugin ${prefix}/${PLUGINDIR}/*blitfield*)
if(NOT plugin)
  message(FATAL_ERROR "no plug-in under ${PLUGINDIR}")
endif()
foreach(pc zunohost blitfield)
  file(STRINGS ${prefix}/${LIBDIR}/pkgconfig/${pc}.pc hits REGEX "rpath")
  if(hits)
    message(FATAL_ERROR "${pc}.pc gives programs a run path: ${hits}")
  endif()
endforeach()

# The dynamic section of an installed ELF library: its SONAME and run paths.
function(read_dynamic file)
  execute_process(COMMAND ${READELF} -d ${file} RESULT_VARIABLE rc OUTPUT_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${READELF} -d ${file} failed")
  endif()
  set(soname "")
  set(runpaths "")
  string(REPLACE "\n" ";" lines "${out}")
  foreach(line IN LISTS lines)
    if(line MATCHES "\\(SONAME\\).*\\[(.*)\\]")
      set(soname "${CMAKE_MATCH_1}")
    elseif(line MATCHES "\\((RPATH|RUNPATH)\\).*\\[(.*)\\]")
      string(REPLACE ":" ";" paths "${CMAKE_MATCH_2}")
      list(APPEND runpaths ${paths})
    endif()
  endforeach()
  set(soname "${soname}" PARENT_SCOPE)
  set(runpaths "${runpaths}" PARENT_SCOPE)
endfunction()

# Linux: a program that links the emulator gets no Win32 names; every library in the public
# folder has a versioned SONAME; a run path may lead only into the private folder (the plug-in's).
if(READELF AND NOT TOOLCHAIN_FILE)
  if(NOT EXISTS ${prefix}/${PLUGINDIR}/libwin32standin.so)
    message(FATAL_ERROR "the stand-in is not beside the plug-in in ${PLUGINDIR}")
  endif()
  file(GLOB public_libraries ${prefix}/${LIBDIR}/*.so*)
  foreach(library IN LISTS public_libraries)
    if(IS_SYMLINK ${library})
      continue()
    endif()
    read_dynamic(${library})
    if(NOT soname MATCHES "\\.so\\.[0-9]+$")
      message(FATAL_ERROR "${library}: in the public folder without a versioned SONAME (${soname})")
    endif()
  endforeach()
  file(REAL_PATH ${prefix}/${PLUGINDIR} private_folder)
  file(GLOB_RECURSE libraries ${prefix}/*.so*)
  foreach(library IN LISTS libraries)
    if(IS_SYMLINK ${library})
      continue()
    endif()
    read_dynamic(${library})
    get_filename_component(origin ${library} DIRECTORY)
    foreach(path IN LISTS runpaths)
      string(REPLACE "$ORIGIN" "${origin}" resolved "${path}")
      file(REAL_PATH "${resolved}" resolved)
      if(NOT resolved STREQUAL private_folder)
        message(FATAL_ERROR "${library}: run path ${path} leads outside ${PLUGINDIR}")
      endif()
    endforeach()
  endforeach()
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
# Each program names the plug-in it loaded, which must be the installed one, and on Linux the
# one stand-in in the process, which must be the installed one beside the plug-in. The program
# built through pkg-config has no run path: it finds the emulator as it would in a system
# folder, here through the loader's search path.
foreach(program IN LISTS programs)
  set(env "")
  if(program MATCHES "_pc$")
    set(env ${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${prefix}/${LIBDIR})
  endif()
  run_step("running ${program}" ${env} ${EMULATOR} ${program})
  if(NOT step_output MATCHES "consumer: ok")
    message(FATAL_ERROR "${program} did not report success:\n${step_output}")
  endif()
  string(FIND "${step_output}" "${prefix}/" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${program} did not load the plug-in from ${prefix}:\n${step_output}")
  endif()
  if(READELF AND NOT TOOLCHAIN_FILE
     AND NOT step_output MATCHES "stand-in: 1 ${private_folder}/libwin32standin.so")
    message(FATAL_ERROR "${program} did not share one stand-in from ${PLUGINDIR}:\n${step_output}")
  endif()
  message(STATUS "${program}: ${step_output}")
endforeach()
