// "Ethernet Type": asks for one type number. The IP entry dialog retitles it "Protocol
// Type" with the range of IP protocol numbers.
#pragma once

#include "widgets/centred_dialog.h"

class QLabel;
class QSpinBox;

class TEthernetTypeForm : public CentredDialog {
  Q_OBJECT

 public:
  static constexpr int kSmallestEthertype = 1500;
  static constexpr int kLargestEthertype = 65535;
  static constexpr int kStartEthertype = 2048;

  explicit TEthernetTypeForm(QWidget* parent = nullptr);

  // Caption and label become `title`, the spin box's range minimum to maximum.
  void Retitle(const QString& title, int minimum, int maximum);
  int Value() const;

 private:
  QLabel* TypeLabel = nullptr;
  QSpinBox* TypeSpinEdit = nullptr;
};
