/*
 * Builds a framed, tinted bar that holds a wrapping label and a button and stays hidden until
 * ShowCounts fills in the label and shows it; the button is reached through LimitButton.
 */
#include "analysis/memory_limit_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "engine/core/number_format.h"

namespace {

QString Grouped(uint64_t value) { return QString::fromStdString(FormatGroupedNumber(value)); }

}  // namespace

TMemoryLimitBar::TMemoryLimitBar(QWidget* parent) : QFrame(parent) {
  setObjectName("MemoryLimitBar");
  setFrameShape(QFrame::StyledPanel);
  setAutoFillBackground(true);
  // A copy of the palette with its own Window colour, which is painted because autoFillBackground
  // is on.
  QPalette shade = palette();
  shade.setColor(QPalette::Window, QColor(0xFF, 0xF4, 0xC2));
  setPalette(shade);
  text_ = new QLabel(this);
  text_->setObjectName("MemoryLimitText");
  text_->setWordWrap(true);
  button_ = new QPushButton("Memory limit ...", this);
  button_->setObjectName("MemoryLimitButton");
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(6, 3, 6, 3);
  layout->addWidget(text_, 1);
  layout->addWidget(button_);
  hide();
}

void TMemoryLimitBar::ShowCounts(uint64_t usedBytes, uint64_t limitBytes, uint64_t listed, uint64_t unlisted) {
  // Byte counts become KB by whole division, so 2047 bytes shows as 1 KB; packet counts are shown
  // as given. All four pass through FormatGroupedNumber.
  text_->setText(QString("Paused: the memory limit is reached (%1 of %2 KB in use by all windows); "
                         "%3 packets listed, %4 not listed.")
                     .arg(Grouped(usedBytes / 1024), Grouped(limitBytes / 1024), Grouped(listed), Grouped(unlisted)));
  show();
}
