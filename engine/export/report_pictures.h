// The two pictures of the HTML report's packet rows, compiled into the program:
// 130 is the minus picture (row open), 131 the plus picture (row closed).
#pragma once

#include <string>
#include <string_view>

constexpr int kMinusPictureId = 130;
constexpr int kPlusPictureId = 131;

// The picture's bytes; empty for another id.
std::string_view ReportPicture(int id);
// Writes "minus.gif" and "plus.gif" into the directory; false when either cannot be written.
bool WriteReportPictures(const std::string& directory);
