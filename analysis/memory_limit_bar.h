// The bar across the top of an analysis window that the memory limit paused: it says so,
// with the memory in use, the limit and the packets listed and left unlisted, and its
// button opens the memory limit dialog.
#pragma once

#include <QFrame>
#include <cstdint>

class QLabel;
class QPushButton;

class TMemoryLimitBar : public QFrame {
  Q_OBJECT

 public:
  explicit TMemoryLimitBar(QWidget* parent = nullptr);

  // "Paused: the memory limit is reached (used of limit KB in use by all windows); N
  // packets listed, M not listed."
  void ShowCounts(uint64_t usedBytes, uint64_t limitBytes, uint64_t listed, uint64_t unlisted);
  QPushButton* LimitButton() const { return button_; }

 private:
  QLabel* text_;
  QPushButton* button_;
};
