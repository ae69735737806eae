// The main window's status bar: the automatic hint area, the memory limit button, the
// memory use, the packet count of the analysis window and whether it is paused, the frames
// a live capture lost (shown only once any were lost), the computer name and the clock.
#pragma once

#include <QStatusBar>

class QLabel;
class QTimer;
class QToolButton;

class TMainStatusBar : public QStatusBar {
  Q_OBJECT

 public:
  explicit TMainStatusBar(QWidget* parent = nullptr);

  QToolButton* memorySettingButton() const { return memorySettingBtn_; }
  void setMemoryText(const QString& text);
  void setPacketCountText(const QString& text);
  // Shows the text in the dropped-frames panel; an empty text hides the panel.
  void setDroppedFramesText(const QString& text);
  // "paused" while the analysis window feeding the status bar is paused, else empty.
  void setPausedText(const QString& text);

 private:
  QLabel* addPanel(const char* name, const QString& hint, int width);
  QLabel* addGlyph(const char* name, const QString& hint, int standardPixmap);
  void showTime();

  QToolButton* memorySettingBtn_;
  QLabel* memoryPanel_;
  QLabel* packetCountPanel_;
  QLabel* droppedFramesPanel_;
  QLabel* pausedPanel_;
  QLabel* dateTimePanel_;
  QTimer* clock_;
};
