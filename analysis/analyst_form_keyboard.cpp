// The analysis window's keyboard: save, export and find, the next and previous match,
// going to a packet by its number, moving through the list from anywhere in the window
// (Ctrl+Home, Ctrl+End, Ctrl+Up, Ctrl+Down; Home and End inside the list), and the next
// or previous page (Ctrl+Page Down, Ctrl+Page Up).
#include <QAction>
#include <QInputDialog>
#include <QKeySequence>
#include <QTabBar>

#include "analysis/data_string_grid.h"
#include "analysis/packet_list_model.h"
#include "analysis/zv_data_analyst_form.h"
#include "engine/core/status.h"
#include "widgets/packet_search.h"

namespace {

QAction* AddShortcut(QWidget* owner, const char* name, const QKeySequence& keys, Qt::ShortcutContext context) {
  auto* action = new QAction(owner);
  action->setObjectName(name);
  action->setShortcut(keys);
  action->setShortcutContext(context);
  owner->addAction(action);
  return action;
}

}  // namespace

void TZVDataAnalystForm::CreateShortcuts() {
  const auto window = Qt::WidgetWithChildrenShortcut;
  auto onKeys = [this, window](const char* name, const QKeySequence& keys, auto handler) {
    connect(AddShortcut(this, name, keys, window), &QAction::triggered, this, handler);
  };
  onKeys("SaveShortcut", QKeySequence(Qt::CTRL | Qt::Key_S), &TZVDataAnalystForm::SaveBtnClick);
  onKeys("ExportShortcut", QKeySequence(Qt::CTRL | Qt::Key_E), &TZVDataAnalystForm::ExportBtnClick);
  onKeys("FindShortcut", QKeySequence(Qt::CTRL | Qt::Key_F), &TZVDataAnalystForm::Search1Click);
  onKeys("FindNextShortcut", QKeySequence(Qt::Key_F3), &TZVDataAnalystForm::SearchNext1Click);
  onKeys("FindPreviousShortcut", QKeySequence(Qt::SHIFT | Qt::Key_F3), &TZVDataAnalystForm::SearchPreviousClick);
  onKeys("GoToPacketShortcut", QKeySequence(Qt::CTRL | Qt::Key_G), &TZVDataAnalystForm::GoToPacketClick);
  onKeys("FirstPacketShortcut", QKeySequence(Qt::CTRL | Qt::Key_Home), [this] { SelectPacketRow(0); });
  onKeys("LastPacketShortcut", QKeySequence(Qt::CTRL | Qt::Key_End), [this] { SelectPacketRow(LastPacketRow()); });
  onKeys("PreviousPacketShortcut", QKeySequence(Qt::CTRL | Qt::Key_Up), [this] { SelectPacketRow(CurrentRow() - 1); });
  onKeys("NextPacketShortcut", QKeySequence(Qt::CTRL | Qt::Key_Down), [this] { SelectPacketRow(CurrentRow() + 1); });
  onKeys("NextPageShortcut", QKeySequence(Qt::CTRL | Qt::Key_PageDown), [this] { ShowPageAfter(1); });
  onKeys("PreviousPageShortcut", QKeySequence(Qt::CTRL | Qt::Key_PageUp), [this] { ShowPageAfter(-1); });
  // Home and End belong to the list only: elsewhere they move inside a text or the tree.
  connect(AddShortcut(DataStringGrid, "ListHomeShortcut", QKeySequence(Qt::Key_Home), Qt::WidgetShortcut),
          &QAction::triggered, this, [this] { SelectPacketRow(0); });
  connect(AddShortcut(DataStringGrid, "ListEndShortcut", QKeySequence(Qt::Key_End), Qt::WidgetShortcut),
          &QAction::triggered, this, [this] { SelectPacketRow(LastPacketRow()); });
}

// The tab `step` tabs away from the current one, going round at either end.
void TZVDataAnalystForm::ShowPageAfter(int step) {
  const int count = TabSet1->count();
  TabSet1->setCurrentIndex((TabSet1->currentIndex() + step + count) % count);
}

int TZVDataAnalystForm::CurrentRow() const {
  const QModelIndex current = DataStringGrid->currentIndex();
  return current.isValid() ? current.row() : -1;
}

int TZVDataAnalystForm::LastPacketRow() const { return static_cast<int>(model_->DisplayedRows()) - 1; }

void TZVDataAnalystForm::SelectPacketRow(int row) {
  if (model_->PacketAt(row) == nullptr) return;  // before the first or past the last packet
  const QModelIndex current = DataStringGrid->currentIndex();
  const QModelIndex target = model_->index(row, current.isValid() ? current.column() : 0);
  DataStringGrid->selectionModel()->setCurrentIndex(target,
                                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  DataStringGrid->scrollTo(target);
}

void TZVDataAnalystForm::GoToPacketClick() {
  const int count = static_cast<int>(model_->Packets().size());
  if (count == 0) return;
  QInputDialog dialog(this);
  dialog.setObjectName("GoToPacketDialog");
  dialog.setWindowTitle("Go to Packet");
  dialog.setLabelText(QString("Packet number (1 - %1):").arg(count));
  dialog.setInputMode(QInputDialog::IntInput);
  dialog.setIntRange(1, count);
  dialog.setIntValue(std::max<int>(static_cast<int>(selectedPacket_) + 1, 1));
  if (dialog.exec() != QDialog::Accepted) return;
  const int row = static_cast<int>(model_->RowOfPacket(dialog.intValue() - 1));
  if (row < 0) {
    ShowMessage(MessageKind::Information, "Go to Packet",
                QString("Packet %1 is hidden by the display filter.").arg(dialog.intValue()).toStdString());
    return;
  }
  SelectPacketRow(row);
}
