// The analysis window's panes: the three layouts of list, decode tree and hex view, and
// their sizes, kept in the window-layout record as shares of their splitter so that a
// layout saved in a small window fits a larger one.
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include "analysis/data_string_grid.h"
#include "analysis/zv_data_analyst_form.h"
#include "widgets/hex_editor.h"
#include "widgets/window_layout.h"

namespace {

constexpr int kDesignedPanesHeight = 565;  // list, tree and hex view of the designed window
constexpr int kDesignedTreeWidth = 200;
// Without stored sizes the list gets the largest share: it is what the user reads most.
constexpr DWORD kListShare = 450;
constexpr DWORD kHexShare = 250;
constexpr DWORD kListShareBesideTree = 550;  // of the panel beside the tree

int AsInt(DWORD value) { return static_cast<int>(std::min<DWORD>(value, INT_MAX)); }

int PartOf(DWORD share, int total) { return std::max(static_cast<int>(int64_t{total} * share / kWholeShare), 1); }

DWORD ShareOf(int part, int total) {
  if (total <= 0) return 0;
  return static_cast<DWORD>(std::clamp<int64_t>(int64_t{part} * kWholeShare / total, 1, kWholeShare - 1));
}

// The stored share, else the stored pixels (records written before shares were kept),
// else the default share.
int StoredPart(DWORD share, DWORD pixels, DWORD defaultShare, int total) {
  if (share != 0) return PartOf(share, total);
  if (pixels != 0) return AsInt(pixels);
  return PartOf(defaultShare, total);
}

}  // namespace

void TZVDataAnalystForm::ApplyViewMode(ViewMode mode) {
  viewMode_ = mode;
  if (mode == TopDown) {
    outerSplitter_->setOrientation(Qt::Vertical);
    outerSplitter_->insertWidget(0, DataStringGrid);
    outerSplitter_->insertWidget(1, DataTreeView);
    outerSplitter_->insertWidget(2, DataHexEditor);
    outerSplitter_->insertWidget(3, gridPanel_);
    gridPanel_->hide();
    const int total = std::max(outerSplitter_->height(), kDesignedPanesHeight);
    const int list = PartOf(kListShare, total);
    const int hex = PartOf(kHexShare, total);
    outerSplitter_->setSizes({list, total - list - hex, hex, 0});
    TopDownBtn->setChecked(true);
    KeepCurrentRowInView();
    return;
  }
  innerSplitter_->insertWidget(0, DataStringGrid);
  innerSplitter_->insertWidget(1, DataHexEditor);
  outerSplitter_->setOrientation(Qt::Horizontal);
  outerSplitter_->insertWidget(mode == TreeLeft ? 0 : 1, DataTreeView);
  gridPanel_->show();
  const int rest = std::max(outerSplitter_->width() - kDesignedTreeWidth, kDesignedTreeWidth);
  outerSplitter_->setSizes(mode == TreeLeft ? QList<int>{kDesignedTreeWidth, rest} : QList<int>{rest, kDesignedTreeWidth});
  const int height = std::max(outerSplitter_->height(), kDesignedPanesHeight);
  const int list = PartOf(kListShareBesideTree, height);
  innerSplitter_->setSizes({list, std::max(height - list, 1)});
  (mode == TreeLeft ? LeftRightAlignBtn : RightLeftButton)->setChecked(true);
  KeepCurrentRowInView();
}

// Once the panes have their new sizes, the selected packet's row is scrolled into view.
void TZVDataAnalystForm::KeepCurrentRowInView() {
  QTimer::singleShot(0, DataStringGrid, [grid = DataStringGrid] {
    if (grid->currentIndex().isValid()) grid->scrollTo(grid->currentIndex());
  });
}

void TZVDataAnalystForm::ApplyStoredPaneSizes() {
  if (!pendingSizes_) return;
  pendingSizes_ = false;
  const ZV_WINDOW_LAYOUT& layout = WindowLayout();
  QList<int> outer = outerSplitter_->sizes();
  if (viewMode_ == TopDown) {
    // Grid, tree, hex view (and the hidden panel): the tree takes what the others leave.
    const int total = outer[0] + outer[1] + outer[2];
    const int grid = StoredPart(layout.PktListWnd_Share, layout.PktListWnd_Height, kListShare, total);
    const int hex = StoredPart(layout.PktHexWnd_Share, layout.PktHexWnd_Height, kHexShare, total);
    outerSplitter_->setSizes({grid, std::max(total - grid - hex, 1), hex, 0});
    return;
  }
  const int treeIndex = viewMode_ == TreeLeft ? 0 : 1;
  if (layout.PktDecodeWnd_Share != 0 || layout.PktDecodeWnd_Width != 0) {
    const int total = outer[0] + outer[1];
    outer[treeIndex] = StoredPart(layout.PktDecodeWnd_Share, layout.PktDecodeWnd_Width, 0, total);
    outer[1 - treeIndex] = std::max(total - outer[treeIndex], 1);
    outerSplitter_->setSizes(outer);
  }
  QList<int> inner = innerSplitter_->sizes();
  const int total = inner[0] + inner[1];
  const int grid = StoredPart(layout.PktListWnd_Share, layout.PktListWnd_Height, kListShareBesideTree, total);
  innerSplitter_->setSizes({grid, std::max(total - grid, 1)});
}

void TZVDataAnalystForm::StorePaneSizes(ZV_WINDOW_LAYOUT& layout) const {
  layout.PktListWnd_Width = static_cast<DWORD>(DataStringGrid->width());
  layout.PktListWnd_Height = static_cast<DWORD>(DataStringGrid->height());
  layout.PktHexWnd_Width = static_cast<DWORD>(DataHexEditor->width());
  layout.PktHexWnd_Height = static_cast<DWORD>(DataHexEditor->height());
  layout.PktDecodeWnd_Width = static_cast<DWORD>(DataTreeView->width());
  layout.PktDecodeWnd_Height = static_cast<DWORD>(DataTreeView->height());
  if (viewMode_ == TopDown) {
    const int total = DataStringGrid->height() + DataTreeView->height() + DataHexEditor->height();
    layout.PktListWnd_Share = ShareOf(DataStringGrid->height(), total);
    layout.PktHexWnd_Share = ShareOf(DataHexEditor->height(), total);
    layout.PktDecodeWnd_Share = ShareOf(DataTreeView->height(), total);
    return;
  }
  const int panelHeight = DataStringGrid->height() + DataHexEditor->height();
  layout.PktListWnd_Share = ShareOf(DataStringGrid->height(), panelHeight);
  layout.PktHexWnd_Share = ShareOf(DataHexEditor->height(), panelHeight);
  layout.PktDecodeWnd_Share = ShareOf(DataTreeView->width(), DataTreeView->width() + gridPanel_->width());
}
