# The packages, made by CPack from the install rules (Install.cmake), each with the licence:
#   cpack             the release archive: TGZ of the whole installed tree on Linux; in the Windows
#                     build a ZIP of the plug-in and the documentation, the DLL stripped and its
#                     debug file left beside the archive
#   cpack -G DEB      a Debian package of the whole tree, installed into /usr and stripped, with
#                     its dependencies from dpkg-shlibdeps, a copyright file and a changelog
# What differs by generator is set in PackageGenerator.cmake; the Debian files and the stripped
# DLL are made on the staged tree by PackageStaging.cmake.

set(CPACK_PACKAGE_NAME blitfield)
set(CPACK_PACKAGE_VENDOR "the blitfield authors")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "real-time 2-D sprite engine plug-in for the ZUNO host")
set(CPACK_PACKAGE_DESCRIPTION
    "A plug-in library that gives programs of the ZUNO host, a BASIC-dialect IDE\n"
    "and runtime, the control Blitfield and the class Sprite: a field on a window,\n"
    "sprites made from pictures, tiles, scrolling, collisions and a frame loop that\n"
    "redraws only the cells that changed.\n"
    "\n"
    "Also holds zunohost, an emulator of the host for programs that drive the\n"
    "plug-in (tests, tools), with its headers, CMake package and pkg-config files.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_RESOURCE_FILE_README ${BLITFIELD_ROOT}/README.md)
set(CPACK_RESOURCE_FILE_LICENSE ${BLITFIELD_ROOT}/LICENSE)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES OFF)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/PackageGenerator.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/PackageStaging.cmake)
set(CPACK_BLITFIELD_DOCDIR ${CMAKE_INSTALL_DOCDIR})
if(WIN32)
  # For the host's users: the DLL and the documentation, in one archive.
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win32)
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
  set(CPACK_COMPONENTS_ALL plugin docs)
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(CPACK_BLITFIELD_OBJCOPY ${CMAKE_OBJCOPY})
else()
  set(CPACK_GENERATOR TGZ)
  set(CPACK_SYSTEM_NAME ${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR})
endif()
set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME})
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/build/" "/\\\\.git/" "/out/")

# ---- The Debian package -----------------------------------------------------------------------

set(BLITFIELD_PACKAGE_MAINTAINER "the blitfield authors <blitfield@example.org>"
    CACHE STRING "The Maintainer of the Debian package: name <address>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${BLITFIELD_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Depends from what the binaries link; shlibs and the ldconfig trigger for libzunohost.so.0.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/debian/triggers CONTENT "activate-noawait ldconfig\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/debian/triggers)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The changelog Debian asks for: one entry, for this version.
string(TIMESTAMP changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/debian/changelog @ONLY CONTENT
"blitfield (@PROJECT_VERSION@-1) unstable; urgency=medium

  * Package of blitfield @PROJECT_VERSION@; CHANGELOG.md tells what it holds.

 -- @BLITFIELD_PACKAGE_MAINTAINER@  @changelog_date@
")
set(CPACK_BLITFIELD_DEBIAN_CHANGELOG ${CMAKE_BINARY_DIR}/debian/changelog)

include(CPack)

# ---- The packages, tested ---------------------------------------------------------------------

# A fuzzing build is instrumented for the fuzzer and is never packaged.
if(NOT BLITFIELD_TESTS OR BLITFIELD_FUZZ)
  return()
endif()
# The release archive holds what it should.
add_test(NAME release_archive
         COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR}
                 -DWORK_DIR=${CMAKE_BINARY_DIR}/archive-test -DWINDOWS=${WIN32}
                 -DOBJDUMP=${CMAKE_OBJDUMP}
                 -P ${CMAKE_CURRENT_LIST_DIR}/ReleaseArchiveTest.cmake)
set_tests_properties(release_archive PROPERTIES RUN_SERIAL ON TIMEOUT 600)
# The Debian package holds what it should and passes lintian, where the tools are. Not in the
# Windows build: a Debian package is made of the Linux build.
if(NOT WIN32 AND NOT CMAKE_CROSSCOMPILING)
  find_program(BLITFIELD_DPKG_DEB dpkg-deb)
  find_program(BLITFIELD_DPKG_SHLIBDEPS dpkg-shlibdeps)
  find_program(BLITFIELD_LINTIAN lintian)
  if(BLITFIELD_DPKG_DEB AND BLITFIELD_DPKG_SHLIBDEPS)
    add_test(NAME debian_package
             COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR}
                     -DWORK_DIR=${CMAKE_BINARY_DIR}/deb-test -DDPKG_DEB=${BLITFIELD_DPKG_DEB}
                     -DLINTIAN=${BLITFIELD_LINTIAN}
                     -P ${CMAKE_CURRENT_LIST_DIR}/DebianPackageTest.cmake)
    set_tests_properties(debian_package PROPERTIES RUN_SERIAL ON TIMEOUT 900)
  else()
    message(STATUS "dpkg-deb or dpkg-shlibdeps not found: no debian_package test")
  endif()
endif()
