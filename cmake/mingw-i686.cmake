# Cross build for 32-bit Windows with Debian's mingw-w64 (i686). The -posix compilers carry the
# posix thread model, whose std::mutex GoogleTest needs. ctest runs the programs under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(BLITFIELD_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_C_COMPILER ${BLITFIELD_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${BLITFIELD_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${BLITFIELD_MINGW_TRIPLE}-windres)

# Libraries and headers of the target only; programs of the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${BLITFIELD_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every program needs only system DLLs: the C++ runtime, libgcc and winpthreads linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")
# zlib (the workload's window checksum) linked in too: libz-mingw-w64-dev's libz.a.
set(ZLIB_USE_STATIC_LIBS ON)

# ctest runs the Windows programs through Wine (quiet, in a prefix of the build tree; see the
# script). A missing Wine makes every test fail.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
