# Toolchain of the web preset: the Emscripten of the system's emscripten package (EMSCRIPTEN
# names another), whose system libraries come prebuilt in its cache. Its JavaScript tools need
# the distribution's Node.js modules (acorn), at configure time and when linking.
if(DEFINED ENV{EMSCRIPTEN})
  set(blitfield_emscripten "$ENV{EMSCRIPTEN}")
else()
  set(blitfield_emscripten /usr/share/emscripten)
endif()
include("${blitfield_emscripten}/cmake/Modules/Platform/Emscripten.cmake")
set(ENV{NODE_PATH} /usr/share/nodejs)
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
set(CMAKE_C_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
# What the distribution's libc++ lacks of C++20, for every source (web/cxx20_shim.h).
set(CMAKE_CXX_FLAGS_INIT "-include ${CMAKE_CURRENT_LIST_DIR}/../web/cxx20_shim.h")
