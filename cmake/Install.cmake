# Installing and packaging. Included at the end of the top-level CMakeLists.txt, once every
# target exists.
#
#   <prefix>/lib/blitfield/            the plug-in the host loads (libblitfield.so, blitfield.dll)
#   <prefix>/lib/                      zunohost and pixels (static), the Win32 stand-in (shared)
#   <prefix>/include/zunohost/         host/zunohost.h and the headers it includes by folder
#   <prefix>/lib/cmake/blitfield/      find_package(blitfield): blitfield::zunohost,
#                                      blitfield::win32standin, blitfield::plugin, blitfield_PLUGIN
#   <prefix>/lib/pkgconfig/            zunohost.pc (the emulator), blitfield.pc (the plug-in's path)
#   <prefix>/share/doc/blitfield/      the documentation, README and CHANGELOG
#
# Components: plugin, emulator, docs. The release archives are made by CPack: TGZ with everything
# on Linux; ZIP with the plug-in and the documentation in the Windows build.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(BLITFIELD_INSTALL_PLUGINDIR "${CMAKE_INSTALL_LIBDIR}/blitfield"
    CACHE STRING "Where the plug-in goes, relative to the prefix")
set(BLITFIELD_INSTALL_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}/zunohost")
set(BLITFIELD_INSTALL_CMAKEDIR "${CMAKE_INSTALL_LIBDIR}/cmake/blitfield")
set(BLITFIELD_INSTALL_PKGCONFIGDIR "${CMAKE_INSTALL_LIBDIR}/pkgconfig")

# ---- The plug-in ------------------------------------------------------------------------------

# It finds the stand-in beside it in the library folder, wherever the tree is moved.
if(NOT WIN32 AND NOT APPLE)
  file(RELATIVE_PATH plugin_to_libdir "/root/${BLITFIELD_INSTALL_PLUGINDIR}"
       "/root/${CMAKE_INSTALL_LIBDIR}")
  set_target_properties(blitfield PROPERTIES INSTALL_RPATH "$ORIGIN/${plugin_to_libdir}")
endif()
# Nobody links the plug-in, so its import library (Windows) is not installed.
install(TARGETS blitfield
        LIBRARY DESTINATION ${BLITFIELD_INSTALL_PLUGINDIR} COMPONENT plugin
        RUNTIME DESTINATION ${BLITFIELD_INSTALL_PLUGINDIR} COMPONENT plugin
        ARCHIVE DESTINATION ${BLITFIELD_INSTALL_PLUGINDIR} COMPONENT implib EXCLUDE_FROM_ALL)

# ---- The host emulator and the Win32 stand-in -------------------------------------------------

set(exported_targets zunohost pixels blitfield_win32)
if(TARGET win32standin)
  list(APPEND exported_targets win32standin)
endif()
set_target_properties(blitfield_win32 PROPERTIES EXPORT_NAME win32)

# The folders declare the source root as their include directory; an installed target takes the
# installed header root instead.
foreach(target IN LISTS exported_targets)
  get_target_property(dirs ${target} INTERFACE_INCLUDE_DIRECTORIES)
  if(NOT dirs)
    continue()
  endif()
  set(wrapped "")
  foreach(dir IN LISTS dirs)
    if(dir STREQUAL BLITFIELD_ROOT)
      set(dir "$<BUILD_INTERFACE:${dir}>")
    endif()
    list(APPEND wrapped "${dir}")
  endforeach()
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${wrapped}")
endforeach()

# zunohost.h is C++20; code built with the sanitizers needs their runtime in every program that
# links it.
target_compile_features(zunohost INTERFACE cxx_std_20)
set(sanitizer_link_flags "")
if(BLITFIELD_SANITIZE)
  set(sanitizer_link_flags "-fsanitize=address,undefined")
  foreach(target zunohost win32standin)
    if(TARGET ${target})
      set_property(TARGET ${target} APPEND PROPERTY INTERFACE_LINK_OPTIONS
                   "$<INSTALL_INTERFACE:${sanitizer_link_flags}>")
    endif()
  endforeach()
endif()

install(TARGETS ${exported_targets} EXPORT blitfieldTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT emulator
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT emulator
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT emulator
        INCLUDES DESTINATION ${BLITFIELD_INSTALL_INCLUDEDIR})

# zunohost.h and what it includes, by folder, as in the source tree. Of the stand-in only its
# public face: the Win32 subset and the extras the emulator drives.
install(FILES ${BLITFIELD_ROOT}/host/zunohost.h
        DESTINATION ${BLITFIELD_INSTALL_INCLUDEDIR}/host COMPONENT emulator)
install(FILES ${BLITFIELD_ROOT}/hostapi/host_interface.h ${BLITFIELD_ROOT}/hostapi/host_entry_list.h
        DESTINATION ${BLITFIELD_INSTALL_INCLUDEDIR}/hostapi COMPONENT emulator)
install(FILES ${BLITFIELD_ROOT}/pixels/pixels.h
        DESTINATION ${BLITFIELD_INSTALL_INCLUDEDIR}/pixels COMPONENT emulator)
install(FILES ${BLITFIELD_ROOT}/platform/win32.h ${BLITFIELD_ROOT}/platform/win32_subset.h
              ${BLITFIELD_ROOT}/platform/standin.h
        DESTINATION ${BLITFIELD_INSTALL_INCLUDEDIR}/platform COMPONENT emulator)

# ---- find_package(blitfield) ------------------------------------------------------------------

get_target_property(zunohost_links zunohost LINK_LIBRARIES)
set(BLITFIELD_NEEDS_PNG OFF)
if("PNG::PNG" IN_LIST zunohost_links)
  set(BLITFIELD_NEEDS_PNG ON)
endif()

install(EXPORT blitfieldTargets NAMESPACE blitfield:: DESTINATION ${BLITFIELD_INSTALL_CMAKEDIR}
        COMPONENT emulator)
configure_package_config_file(
  ${CMAKE_CURRENT_LIST_DIR}/blitfieldConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/blitfieldConfig.cmake.in.gen
  INSTALL_DESTINATION ${BLITFIELD_INSTALL_CMAKEDIR}
  PATH_VARS BLITFIELD_INSTALL_PLUGINDIR)
# The plug-in's file name is known only when the build is generated.
file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/blitfieldConfig.cmake
     INPUT ${CMAKE_CURRENT_BINARY_DIR}/blitfieldConfig.cmake.in.gen)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/blitfieldConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/blitfieldConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/blitfieldConfigVersion.cmake
        DESTINATION ${BLITFIELD_INSTALL_CMAKEDIR} COMPONENT emulator)

# ---- pkg-config -------------------------------------------------------------------------------

# The files find the prefix from their own place, so the tree can be moved.
file(RELATIVE_PATH pc_to_prefix "/root/${BLITFIELD_INSTALL_PKGCONFIGDIR}" "/root")
string(REGEX REPLACE "/$" "" pc_to_prefix "${pc_to_prefix}")
if(WIN32)
  set(BLITFIELD_PC_SYSTEM_LIBS "-lgdi32 -luser32 -lkernel32")
else()
  set(BLITFIELD_PC_SYSTEM_LIBS "-lwin32standin")
  foreach(lib IN LISTS CMAKE_DL_LIBS)
    string(APPEND BLITFIELD_PC_SYSTEM_LIBS " -l${lib}")
  endforeach()
  # The stand-in is a shared library beside the static ones.
  string(APPEND BLITFIELD_PC_SYSTEM_LIBS " -Wl,-rpath,\${libdir}")
endif()
string(STRIP "${sanitizer_link_flags} ${BLITFIELD_PC_SYSTEM_LIBS}" BLITFIELD_PC_SYSTEM_LIBS)
set(BLITFIELD_PC_REQUIRES "")
if(BLITFIELD_NEEDS_PNG)
  set(BLITFIELD_PC_REQUIRES "libpng")
endif()
foreach(pc zunohost blitfield)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${pc}.pc.in ${CMAKE_CURRENT_BINARY_DIR}/${pc}.pc.gen @ONLY)
  file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${pc}.pc
       INPUT ${CMAKE_CURRENT_BINARY_DIR}/${pc}.pc.gen)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${pc}.pc DESTINATION ${BLITFIELD_INSTALL_PKGCONFIGDIR}
          COMPONENT emulator)
endforeach()

# ---- Documentation ----------------------------------------------------------------------------

# Whatever docs/ holds when installing: the pages and the demo's pictures.
install(DIRECTORY ${BLITFIELD_ROOT}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT docs
        FILES_MATCHING PATTERN "*.md" PATTERN "*.png")
install(FILES ${BLITFIELD_ROOT}/README.md ${BLITFIELD_ROOT}/CHANGELOG.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT docs)

# ---- The installed tree, tested ---------------------------------------------------------------

# Installs into a prefix of the build tree, builds tests/consumer against it with
# find_package(blitfield) and with pkg-config, and runs both programs. A fuzzing build is
# instrumented for the fuzzer and is never installed.
if(BLITFIELD_TESTS AND NOT BLITFIELD_FUZZ)
  add_test(NAME install_consumer
           COMMAND ${CMAKE_COMMAND}
                   -DBUILD_DIR=${CMAKE_BINARY_DIR}
                   -DWORK_DIR=${CMAKE_BINARY_DIR}/install-test
                   -DSOURCE_DIR=${BLITFIELD_ROOT}/tests/consumer
                   -DGENERATOR=${CMAKE_GENERATOR}
                   -DBUILD_TYPE=${CMAKE_BUILD_TYPE}
                   -DCXX_COMPILER=${CMAKE_CXX_COMPILER}
                   -DTOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}
                   -DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}
                   -DLIBDIR=${CMAKE_INSTALL_LIBDIR}
                   -P ${CMAKE_CURRENT_LIST_DIR}/InstallConsumerTest.cmake)
  # It builds a project of its own; alone, it has the machine to itself.
  set_tests_properties(install_consumer PROPERTIES RUN_SERIAL ON TIMEOUT 600)
  # The release archive holds what it should.
  add_test(NAME release_archive
           COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR}
                   -DWORK_DIR=${CMAKE_BINARY_DIR}/archive-test -DWINDOWS=${WIN32}
                   -P ${CMAKE_CURRENT_LIST_DIR}/ReleaseArchiveTest.cmake)
  set_tests_properties(release_archive PROPERTIES RUN_SERIAL ON TIMEOUT 600)
endif()

# ---- Release archives -------------------------------------------------------------------------

set(CPACK_PACKAGE_NAME blitfield)
set(CPACK_PACKAGE_VENDOR "blitfield")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "A real-time 2-D sprite engine plug-in for the ZUNO host")
set(CPACK_RESOURCE_FILE_README ${BLITFIELD_ROOT}/README.md)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES OFF)
if(WIN32)
  # For the host's users: the DLL and the documentation, in one archive.
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win32)
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
  set(CPACK_COMPONENTS_ALL plugin docs)
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  set(CPACK_GENERATOR TGZ)
  set(CPACK_SYSTEM_NAME ${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR})
endif()
set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME})
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/build/" "/\\\\.git/" "/out/")
include(CPack)
