// PNG files as rows of 8-bit red, green and blue: through libpng where the build has it
// (host/png_libpng.cpp), through the system's imaging component on Windows (host/png_wic.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zuno::png {

// Whether this build reads and writes PNG files at all.
bool Available();

// Writes width x height pixels of 3 bytes (red, green, blue), rows top first and 3 x width bytes
// apart. False when the file cannot be written; no partial file is left then.
bool Write(const std::string& path, int32_t width, int32_t height, const std::vector<uint8_t>& rgb);

// Reads a PNG file into the same layout. False when it cannot be read, is not a PNG file, or a
// side is below 1 or above maxSide. Transparency in the file is dropped.
bool Read(const std::string& path, int32_t maxSide, int32_t* width, int32_t* height,
          std::vector<uint8_t>* rgb);

}  // namespace zuno::png
