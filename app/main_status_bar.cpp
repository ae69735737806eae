/*
 * Builds the main status bar as a row of permanent widgets, added left to right in constructor
 * order: the memory limit button, framed text panels, and a small icon label before some of the
 * panels. A one-second timer keeps the clock panel current. The other panels change only through
 * the set...Text methods, which the main window calls from its status overrides. The
 * dropped-frames panel starts hidden and shows only while its text is non-empty.
 */
#include "app/main_status_bar.h"

#include <QDateTime>
#include <QLabel>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include "platform/network_info.h"

namespace {

constexpr int kClockIntervalMs = 1000;
constexpr int kGlyphSize = 16;

}  // namespace

TMainStatusBar::TMainStatusBar(QWidget* parent) : QStatusBar(parent) {
  setObjectName("MainStatusBar");
  memorySettingBtn_ = new QToolButton(this);
  memorySettingBtn_->setObjectName("MemorySettingBtn");
  memorySettingBtn_->setAutoRaise(true);
  // The button is the 16-pixel glyph plus 4 pixels each way, so it is 20 by 20.
  memorySettingBtn_->setFixedSize(kGlyphSize + 4, kGlyphSize + 4);
  memorySettingBtn_->setIconSize(QSize(kGlyphSize, kGlyphSize));
  memorySettingBtn_->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
  memorySettingBtn_->setToolTip("Set limition of memory usage.");
  memorySettingBtn_->setStatusTip("Set limition of memory usage.");
  addPermanentWidget(memorySettingBtn_);

  memoryPanel_ = addPanel("MemoryPanel", "Memory usage.", 150);
  // Placeholder text that stays until the owner first sets the memory text.
  memoryPanel_->setText("Memory(KB):100,000/100,000");
  addGlyph("PacketCountGlyph", "Total Packets", QStyle::SP_FileIcon);
  packetCountPanel_ = addPanel("PacketCountPanel", "Total Packets", 70);
  // Width 0 means no fixed width, so the panel grows with its text. It is hidden until
  // setDroppedFramesText receives a non-empty text.
  droppedFramesPanel_ = addPanel("DroppedFramesPanel", "Frames lost by the live capture", 0);
  droppedFramesPanel_->hide();
  pausedPanel_ = addPanel("PausedPanel", "Paused analysis window", 50);
  addGlyph("ComputerNameGlyph", "Computer name", QStyle::SP_ComputerIcon);
  QLabel* computerName = addPanel("ComputerNamePanel", "Computer name", 0);
  computerName->setText(QString::fromStdString(zv::platform::ComputerName()));
  addGlyph("DateTimeGlyph", "System time", QStyle::SP_FileDialogInfoView);
  dateTimePanel_ = addPanel("DateTimePanel", "System time", 0);

  clock_ = new QTimer(this);
  connect(clock_, &QTimer::timeout, this, &TMainStatusBar::showTime);
  clock_->start(kClockIntervalMs);
  // Called once straight away so the clock panel is not empty during the timer's first second.
  showTime();
}

QLabel* TMainStatusBar::addPanel(const char* name, const QString& hint, int width) {
  auto* panel = new QLabel(this);
  panel->setObjectName(name);
  panel->setToolTip(hint);
  panel->setFrameShape(QFrame::StyledPanel);
  panel->setFrameShadow(QFrame::Sunken);
  // Only a positive width fixes the panel's size; 0 or less lets it size to its contents.
  if (width > 0) panel->setFixedWidth(width);
  addPermanentWidget(panel);
  return panel;
}

QLabel* TMainStatusBar::addGlyph(const char* name, const QString& hint, int standardPixmap) {
  auto* glyph = new QLabel(this);
  glyph->setObjectName(name);
  glyph->setToolTip(hint);
  // The int is cast back to QStyle::StandardPixmap, so callers pass QStyle enumerators such as
  // SP_FileIcon, drawn at 16 by 16.
  glyph->setPixmap(
      style()->standardIcon(static_cast<QStyle::StandardPixmap>(standardPixmap)).pixmap(kGlyphSize, kGlyphSize));
  addPermanentWidget(glyph);
  return glyph;
}

void TMainStatusBar::setMemoryText(const QString& text) { memoryPanel_->setText(text); }

void TMainStatusBar::setPacketCountText(const QString& text) { packetCountPanel_->setText(text); }

void TMainStatusBar::setDroppedFramesText(const QString& text) {
  droppedFramesPanel_->setText(text);
  // Any non-empty text shows the panel, and an empty text hides it again.
  droppedFramesPanel_->setVisible(!text.isEmpty());
}
void TMainStatusBar::setPausedText(const QString& text) { pausedPanel_->setText(text); }

void TMainStatusBar::showTime() {
  // Local time, redrawn every second by clock_.
  dateTimePanel_->setText(QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss"));
}
