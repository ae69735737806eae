// The analysis window's packet search: the find dialog, "Search Next" (F3), the previous
// match (Shift+F3), the walk
// over the packet list with the program's find state, and the selection of a match.
#include <QScrollBar>

#include "analysis/data_string_grid.h"
#include "analysis/find_form.h"
#include "analysis/packet_list_model.h"
#include "analysis/zv_data_analyst_form.h"
#include "engine/core/status.h"
#include "widgets/packet_search.h"

void TZVDataAnalystForm::Search1Click() {
  TZVFindForm form(FindInfo(), this);
  if (form.exec() != QDialog::Accepted) return;
  SearchPackets(FindInfo().Direction == kFindAll ? 0 : RowAfterSelection(), FindInfo().Direction);
}

void TZVDataAnalystForm::SearchNext1Click() {
  if (CanSearchNext()) SearchPackets(RowAfterSelection(), FindInfo().Direction);
}

// Shift+F3: the last search, towards the first packet from the row above the selection.
void TZVDataAnalystForm::SearchPreviousClick() {
  if (CanSearchNext()) SearchPackets(CurrentRow() - 1, kFindUp);
}

bool TZVDataAnalystForm::CanSearchNext() const { return HasCurrentText(FindInfo()) && !model_->Packets().empty(); }

qsizetype TZVDataAnalystForm::RowAfterSelection() const {
  const QModelIndex current = DataStringGrid->currentIndex();
  return current.isValid() ? current.row() + 1 : 0;
}

void TZVDataAnalystForm::SearchPackets(qsizetype start, DWORD direction) {
  const auto count = static_cast<size_t>(model_->DisplayedRows());
  if (start < 0 || static_cast<size_t>(start) >= count) return;  // silently, as at the end of the list
  const std::vector<BYTE> pattern = SearchPattern(FindInfo());
  const std::optional<size_t> found = SearchPacketList(count, start, direction, [&](size_t index) {
    return PacketMatches(static_cast<qsizetype>(index), pattern);
  });
  if (found) {
    SelectFoundRow(static_cast<int>(*found));
  } else {
    ShowMessage(MessageKind::Information, "Search", "No match text or data hex!");
  }
}

bool TZVDataAnalystForm::PacketMatches(qsizetype index, const std::vector<BYTE>& pattern) {
  const bool matchCase = FindInfo().MatchCase != 0;
  if (FindInfo().Kind == kFindSummaryText) {
    const std::optional<QString> summary = model_->SummaryText(index);
    if (!summary) return false;
    const QByteArray text = summary->toUtf8();
    return ContainsPattern(reinterpret_cast<const BYTE*>(text.constData()), static_cast<size_t>(text.size()), pattern,
                           matchCase);
  }
  const ZV_CATPURE_DATA_PACKET* packet = model_->PacketAt(index);
  return packet != nullptr && ContainsPattern(packet->Frame, packet->Header.CapturedLength, pattern, matchCase);
}

// Selects the row in the columns selected so far; a row outside the view becomes the
// top row.
void TZVDataAnalystForm::SelectFoundRow(int row) {
  const int top = DataStringGrid->TopRow();
  const bool inView = row >= top && row < top + DataStringGrid->VisibleRowCount();
  const QModelIndex current = DataStringGrid->currentIndex();
  const QModelIndex target = model_->index(row, current.isValid() ? current.column() : 0);
  DataStringGrid->selectionModel()->setCurrentIndex(
      target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  if (!inView) DataStringGrid->verticalScrollBar()->setValue(row);
}
