# GTest::gtest, GTest::gtest_main, GTest::gmock and GTest::gmock_main: the installed package on
# the build machine; for a cross build, GoogleTest built from its sources, as nothing is
# installed for the target.
if(NOT CMAKE_CROSSCOMPILING)
  find_package(GTest REQUIRED)
  return()
endif()
if(TARGET GTest::gtest)
  return()
endif()
set(BLITFIELD_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for cross builds")
if(NOT EXISTS ${BLITFIELD_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "No GoogleTest sources at ${BLITFIELD_GOOGLETEST_SOURCE} (Debian: googletest)")
endif()
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
# GoogleTest names its targets GTest::gtest and so on itself.
add_subdirectory(${BLITFIELD_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
