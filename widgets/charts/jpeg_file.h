// Writing a picture as a baseline JPEG file through libjpeg. Qt-free: the caller hands
// over rows of packed 8-bit RGB pixels. The file appears whole or not at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct RgbPicture {
  const uint8_t* pixels;  // row after row, 3 bytes (R, G, B) a pixel
  int width;
  int height;
  size_t stride;  // bytes from one row to the next, at least 3 * width
};

// Encodes the picture at the given quality (1-100) and writes it to path through a
// temporary file. False, with any previous file at path untouched, when the picture is
// empty or malformed, the encoder fails or the file cannot be written.
bool WriteJpegFile(const std::string& path, const RgbPicture& picture, int quality);
