// The dialog that chooses the sections of an HTML report. Every box starts checked;
// asking for the packet details also asks for the packet table, and dropping the
// packet table drops the details. The general and size sections count directions, which
// only a live capture has; a report of packets read from a file leaves them out.
#pragma once

#include <QDialog>

class QCheckBox;

struct HtmlExportChoices {
  bool macTraffic = true;      // MTSCheckBox
  bool macTable = true;        // MSCheckBox
  bool macChart = true;        // MCCheckBox
  bool protocolTable = true;   // PRSCheckBox
  bool protocolChart = true;   // PRCCheckBox
  bool sizeTable = true;       // SDSCheckBox
  bool sizeChart = true;       // SDCCheckBox
  bool ipTraffic = true;       // IPSCheckBox
  bool ipTable = true;         // ISCheckBox
  bool ipChart = true;         // ICCheckBox
  bool packetSummary = true;   // PSCheckBox
  bool packetDetails = true;   // PACheckBox
  bool generalTable = true;    // NSCheckBox
  bool generalChart = true;    // NCCheckBox
};

class TZVHtmlExpOptForm : public QDialog {
  Q_OBJECT

 public:
  explicit TZVHtmlExpOptForm(QWidget* parent = nullptr);
  HtmlExportChoices Choices() const;
  // Unchecks and disables the general and size boxes, saying why in their tooltips.
  void LeaveOutLiveOnlySections();

 public slots:
  void PSCheckBoxClick(bool checked);
  void PACheckBoxClick(bool checked);

 private:
  QCheckBox* AddBox(class QGroupBox* group, const char* name, const char* caption);

  QCheckBox* MTSCheckBox = nullptr;
  QCheckBox* MSCheckBox = nullptr;
  QCheckBox* MCCheckBox = nullptr;
  QCheckBox* PRSCheckBox = nullptr;
  QCheckBox* PRCCheckBox = nullptr;
  QCheckBox* SDSCheckBox = nullptr;
  QCheckBox* SDCCheckBox = nullptr;
  QCheckBox* IPSCheckBox = nullptr;
  QCheckBox* ISCheckBox = nullptr;
  QCheckBox* ICCheckBox = nullptr;
  QCheckBox* PSCheckBox = nullptr;
  QCheckBox* PACheckBox = nullptr;
  QCheckBox* NSCheckBox = nullptr;
  QCheckBox* NCCheckBox = nullptr;
};
