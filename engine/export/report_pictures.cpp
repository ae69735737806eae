/*
 * Serves the two report pictures that are compiled into the program as byte arrays, and writes
 * them out as GIF files. ReportPicture maps an id to a view over the embedded bytes;
 * WriteReportPictures fetches both views and writes each one atomically.
 */
#include "engine/export/report_pictures.h"

#include <cstddef>

#include "platform/file_replacement.h"

extern const unsigned char report_minus_picture[];
extern const std::size_t report_minus_picture_size;
extern const unsigned char report_plus_picture[];
extern const std::size_t report_plus_picture_size;

std::string_view ReportPicture(int id) {
  if (id == kMinusPictureId) {
    return {reinterpret_cast<const char*>(report_minus_picture), report_minus_picture_size};
  }
  if (id == kPlusPictureId) return {reinterpret_cast<const char*>(report_plus_picture), report_plus_picture_size};
  return {};
}

bool WriteReportPictures(const std::string& directory) {
  const std::string prefix = directory.empty() ? std::string() : directory + "/";
  std::string_view minus = ReportPicture(kMinusPictureId);
  std::string_view plus = ReportPicture(kPlusPictureId);
  // Both writes are attempted even when the first fails, so one picture may exist while false is
  // returned.
  bool minusWritten = zv::platform::WriteFileAtomically(prefix + "minus.gif", minus.data(), minus.size());
  bool plusWritten = zv::platform::WriteFileAtomically(prefix + "plus.gif", plus.data(), plus.size());
  return minusWritten && plusWritten;
}
