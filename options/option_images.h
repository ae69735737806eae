// The pictures of the options window: the rule tree's branch legend, the marker of the
// selected protocol, and the directions of an address filter entry.
#pragma once

#include <QIcon>

enum OptionImageIndex {
  kTrueBranchImage = 0,   // green: the parent test is true
  kFalseBranchImage = 1,  // maroon: the parent test is false
  kSelectedProtocolImage = 2,
  kDirectionBothImage = 3,  // Direction 0, 1, 2 follow in order
};

QIcon OptionImage(int index);
// The picture of an entry's Direction; an empty icon for values other than 0, 1 and 2.
QIcon DirectionImage(long direction);
