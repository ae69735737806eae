// TRateGraph: the scrolling rate graph of the "General" page. Every Plot adds one value
// (limited to the full scale) and draws the picture anew: black background, a green grid
// that moves along with the graph, and the graph line with the newest value at the left
// edge, 2 pixels per value. A repaint for any other reason draws the same picture.
#pragma once

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <vector>

// The picture of a rate graph: history holds the values oldest first, each at most
// fullScale; phase (0 to 4) shifts the vertical grid lines left by 2 pixels a step.
QImage DrawRateGraph(const QSize& size, const std::vector<uint32_t>& history, int phase, uint32_t fullScale);

class TRateGraph : public QWidget {
  Q_OBJECT

 public:
  explicit TRateGraph(QWidget* parent = nullptr);

  // Limits value to fullScale, keeps at most width / 2 - 1 older values, appends the value,
  // draws the picture and moves the grid phase on (0, 4, 3, 2, 1, 0, ...).
  void Plot(uint64_t value, uint32_t fullScale);

  // Plotted values, oldest first.
  const std::vector<uint32_t>& History() const { return history_; }
  // The phase the next Plot draws with.
  int Phase() const { return phase_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<uint32_t> history_;
  int phase_ = 0;
  int drawnPhase_ = 0;
  uint32_t drawnFullScale_ = 0;
};
