# Installing and packaging. Included at the end of the top-level CMakeLists.txt, once every
# target exists.
#
#   <prefix>/lib/blitfield/            the plug-in the host loads (libblitfield.so, blitfield.dll)
#                                      and, private to the plug-in and the emulator, the Win32
#                                      stand-in (libwin32standin.so), which both load as one
#   <prefix>/lib/                      zunohost (shared, libzunohost.so.0; static on Windows) and
#                                      pixels (static)
#   <prefix>/include/zunohost/         zunohost.h and the headers it includes, in folders of theirs
#                                      (hostapi/, pixels/, platform/); <prefix>/include is the path
#   <prefix>/lib/cmake/blitfield/      find_package(blitfield): blitfield::zunohost,
#                                      blitfield::plugin, blitfield_PLUGIN
#   <prefix>/lib/pkgconfig/            zunohost.pc (the emulator), blitfield.pc (the plug-in's path)
#   <prefix>/share/doc/blitfield/      the documentation, README, CHANGELOG and LICENSE
#
# Components: plugin, emulator, docs. The packages (Packaging.cmake) are made from these rules.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(BLITFIELD_INSTALL_PLUGINDIR "${CMAKE_INSTALL_LIBDIR}/blitfield"
    CACHE STRING "Where the plug-in goes, relative to the prefix")
set(BLITFIELD_INSTALL_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}/zunohost")
set(BLITFIELD_INSTALL_CMAKEDIR "${CMAKE_INSTALL_LIBDIR}/cmake/blitfield")
set(BLITFIELD_INSTALL_PKGCONFIGDIR "${CMAKE_INSTALL_LIBDIR}/pkgconfig")

# Shared libraries are not executable (Debian's rule; the loader does not need it).
set(library_permissions OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# ---- The plug-in ------------------------------------------------------------------------------

# It finds the stand-in beside it, wherever the tree is moved; the emulator finds it in the
# plug-in's folder. No other run path is installed.
if(NOT WIN32 AND NOT APPLE)
  set_target_properties(blitfield PROPERTIES INSTALL_RPATH "$ORIGIN")
  if(TARGET win32standin)
    file(RELATIVE_PATH libdir_to_plugindir "/root/${CMAKE_INSTALL_LIBDIR}"
         "/root/${BLITFIELD_INSTALL_PLUGINDIR}")
    set_target_properties(zunohost PROPERTIES INSTALL_RPATH "$ORIGIN/${libdir_to_plugindir}")
  endif()
endif()
# Nobody links the plug-in, so its import library (Windows) is not installed.
install(TARGETS blitfield
        LIBRARY DESTINATION ${BLITFIELD_INSTALL_PLUGINDIR} COMPONENT plugin
                PERMISSIONS ${library_permissions}
        RUNTIME DESTINATION ${BLITFIELD_INSTALL_PLUGINDIR} COMPONENT plugin
        ARCHIVE DESTINATION ${BLITFIELD_INSTALL_PLUGINDIR} COMPONENT implib EXCLUDE_FROM_ALL)

# ---- The host emulator and the Win32 stand-in -------------------------------------------------

# A static emulator (Windows) brings the Win32 layer to the programs that link it; the shared one
# links the stand-in itself, and the package leaves it out.
set(exported_targets zunohost pixels)
set(standin_export "")
get_target_property(zunohost_type zunohost TYPE)
if(zunohost_type STREQUAL STATIC_LIBRARY)
  list(APPEND exported_targets blitfield_win32)
  set_target_properties(blitfield_win32 PROPERTIES EXPORT_NAME win32)
  set(standin_export EXPORT blitfieldTargets)
endif()

# The folders declare the source root as their include directory; an installed target takes the
# installed header root instead.
foreach(target IN LISTS exported_targets ITEMS win32standin)
  if(NOT TARGET ${target})
    continue()
  endif()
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
  set_property(TARGET zunohost APPEND PROPERTY INTERFACE_LINK_OPTIONS
               "$<INSTALL_INTERFACE:${sanitizer_link_flags}>")
endif()

install(TARGETS ${exported_targets} EXPORT blitfieldTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT emulator
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT emulator
                PERMISSIONS ${library_permissions}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT emulator
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
# The stand-in exports Win32 names: it stays out of the public library folder, beside the
# plug-in.
if(TARGET win32standin)
  install(TARGETS win32standin ${standin_export}
          LIBRARY DESTINATION ${BLITFIELD_INSTALL_PLUGINDIR} COMPONENT emulator
                  PERMISSIONS ${library_permissions})
endif()

# zunohost.h at the top of the one folder, and what it includes, by folder, beside it. The
# stand-in's own extras stay private with it.
install(FILES ${BLITFIELD_ROOT}/host/zunohost.h
        DESTINATION ${BLITFIELD_INSTALL_INCLUDEDIR} COMPONENT emulator)
install(FILES ${BLITFIELD_ROOT}/hostapi/host_interface.h ${BLITFIELD_ROOT}/hostapi/host_entry_list.h
        DESTINATION ${BLITFIELD_INSTALL_INCLUDEDIR}/hostapi COMPONENT emulator)
install(FILES ${BLITFIELD_ROOT}/pixels/pixels.h
        DESTINATION ${BLITFIELD_INSTALL_INCLUDEDIR}/pixels COMPONENT emulator)
install(FILES ${BLITFIELD_ROOT}/platform/win32.h ${BLITFIELD_ROOT}/platform/win32_subset.h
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
# The system libraries the emulator links by name: a program needs them itself only when the
# emulator is static (Windows), else only a static link would (Libs.private). The shared
# emulator finds the stand-in by its own run path, so no program links it or needs a run path.
set(pc_system_libs "")
if(WIN32)
  set(pc_system_libs "-lgdi32 -luser32 -lkernel32")
endif()
foreach(lib IN LISTS zunohost_links)
  if(NOT TARGET ${lib} AND lib MATCHES "^[A-Za-z0-9_+.-]+$")
    string(APPEND pc_system_libs " -l${lib}")
  endif()
endforeach()
set(BLITFIELD_PC_LIBS "-L\${libdir} -lzunohost -lpixels ${sanitizer_link_flags}")
set(BLITFIELD_PC_LIBS_PRIVATE "")
set(BLITFIELD_PC_REQUIRES "")
set(BLITFIELD_PC_REQUIRES_PRIVATE "")
if(zunohost_type STREQUAL STATIC_LIBRARY)
  string(APPEND BLITFIELD_PC_LIBS " ${pc_system_libs}")
  if(BLITFIELD_NEEDS_PNG)
    set(BLITFIELD_PC_REQUIRES "libpng")
  endif()
else()
  set(BLITFIELD_PC_LIBS_PRIVATE "${pc_system_libs}")
  if(BLITFIELD_NEEDS_PNG)
    set(BLITFIELD_PC_REQUIRES_PRIVATE "libpng")
  endif()
endif()
string(STRIP "${BLITFIELD_PC_LIBS}" BLITFIELD_PC_LIBS)
string(STRIP "${BLITFIELD_PC_LIBS_PRIVATE}" BLITFIELD_PC_LIBS_PRIVATE)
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
install(FILES ${BLITFIELD_ROOT}/README.md ${BLITFIELD_ROOT}/CHANGELOG.md ${BLITFIELD_ROOT}/LICENSE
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
                   -DPLUGINDIR=${BLITFIELD_INSTALL_PLUGINDIR}
                   -DREADELF=${CMAKE_READELF}
                   -P ${CMAKE_CURRENT_LIST_DIR}/InstallConsumerTest.cmake)
  # It builds a project of its own; alone, it has the machine to itself.
  set_tests_properties(install_consumer PROPERTIES RUN_SERIAL ON TIMEOUT 600)
endif()
