// The analysis window's pictures: the decode tree's node images and the tool buttons'.
#pragma once

#include <QIcon>

enum AnalysisImageIndex {
  kEthernetNodeImage = 0,   // a top-level node of the "ETHERNET" protocol
  kProtocolNodeImage = 1,   // any other top-level node
  kFirstFieldImage = 2,     // 2 to 5: fields directly below a top-level node
  kRunningImage = 6,        // the pause button while the window lists packets
  kPausedImage = 7,         // the pause button while paused
  kTopDownImage = 8,
  kTreeLeftImage = 9,
  kTreeRightImage = 10,
  kSaveImage = 11,
  kExportImage = 12,
  kFindImage = 13,
};
constexpr int kFieldImageCount = 4;

QIcon AnalysisImage(int index);
