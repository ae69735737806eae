/*
 * Builds the generator window and keeps its list view tied to the frames of SendFrames. Each row
 * carries its frame's pointer as integer data under kFrameRole in column 0; FrameOfRow reads it
 * back, and WriteRow refreshes the three columns from the frame. Add and modify run the frame
 * editor, and delete removes rows and frames together. An event filter on the list and its
 * viewport turns the Delete key into a delete and passes drag and drop to the drop handler. While
 * sending_ is set, selection changes do not touch the toolbar and the Delete key is swallowed.
 */
#include "generator/packet_generator_form.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/capture/send_frames.h"
#include "engine/core/status.h"
#include "generator/data_frame_form.h"

namespace {

constexpr int kButtonPixels = 38;
constexpr int kImagePixels = 32;
// The slot in column 0's item data that holds the row's frame pointer.
constexpr int kFrameRole = Qt::UserRole;
enum Column { DescriptionColumn = 0, LengthColumn = 1, AdapterColumn = 2 };

}  // namespace

TPacketGeneratorForm::TPacketGeneratorForm(QWidget* parent) : QWidget(parent) {
  setObjectName("TPacketGeneratorForm");
  setWindowTitle("Packet Generator");
  setMinimumWidth(kSmallestWidth);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // Both helpers add to layout(), so they run after the layout exists, and the toolbar sits above
  // the list because it is created first.
  CreateToolBar();
  CreatePacketListView();
  SendTimer = new QTimer(this);
  SendTimer->setObjectName("SendTimer");
  connect(SendTimer, &QTimer::timeout, this, &TPacketGeneratorForm::SendTimerTimer);
  // Rows start in SendFrames order; inserting at a drop point can make the two orders differ
  // later.
  for (ZV_SEND_PACKET* frame : SendFrames()) PacketListView->addTopLevelItem(MakeRow(frame));
}

// The timer is stopped first, so no SendTimerTimer tick reaches sendLoop_ while it is stopping.
TPacketGeneratorForm::~TPacketGeneratorForm() {
  SendTimer->stop();
  sendLoop_.Stop();
}

QToolButton* TPacketGeneratorForm::AddToolButton(const char* name, const QString& hint, int standardIcon) {
  auto* button = new QToolButton(this);
  button->setObjectName(name);
  button->setToolTip(hint);
  button->setIcon(style()->standardIcon(static_cast<QStyle::StandardPixmap>(standardIcon)));
  button->setIconSize(QSize(kImagePixels, kImagePixels));
  button->setFixedSize(kButtonPixels, kButtonPixels);
  button->setAutoRaise(true);
  return button;
}

void TPacketGeneratorForm::CreateToolBar() {
  auto* bar = new QToolBar(this);
  bar->setObjectName("ToolBar1");
  AddFrameButton = AddToolButton("AddFrameButton", "Add data frame", QStyle::SP_FileIcon);
  ModifyToolButton = AddToolButton("ModifyToolButton", "Modify data frame", QStyle::SP_FileDialogDetailedView);
  DeleteToolButton = AddToolButton("DeleteToolButton", "Delete data frame", QStyle::SP_TrashIcon);
  SendToolButton = AddToolButton("SendToolButton", "Send data frame", QStyle::SP_MediaPlay);
  StopToolButton = AddToolButton("StopToolButton", "Stop", QStyle::SP_MediaStop);
  OptionButton = AddToolButton("OptionButton", "Option", QStyle::SP_FileDialogInfoView);
  // Only Add and Option start enabled: modify, delete and send follow the selection through
  // UpdateSelectionButtons, and Stop is enabled only while sending.
  for (QToolButton* button : {ModifyToolButton, DeleteToolButton, SendToolButton, StopToolButton}) {
    button->setEnabled(false);
  }
  bar->addWidget(AddFrameButton);
  bar->addWidget(ModifyToolButton);
  bar->addWidget(DeleteToolButton);
  bar->addSeparator();
  bar->addWidget(SendToolButton);
  bar->addWidget(StopToolButton);
  bar->addSeparator();
  bar->addWidget(OptionButton);
  bar->addSeparator();
  auto* dragHint = new QLabel("Use right mouse button to Drag packet from \"Protocol Packet Analyst\" ", bar);
  dragHint->setObjectName("DragLabel");
  dragHint->setStyleSheet("QLabel { color: purple; font-weight: bold; }");
  bar->addWidget(dragHint);
  connect(AddFrameButton, &QToolButton::clicked, this, &TPacketGeneratorForm::AddFrameButtonClick);
  connect(ModifyToolButton, &QToolButton::clicked, this, &TPacketGeneratorForm::ModifyToolButtonClick);
  connect(DeleteToolButton, &QToolButton::clicked, this, &TPacketGeneratorForm::DeleteToolButtonClick);
  connect(SendToolButton, &QToolButton::clicked, this, &TPacketGeneratorForm::SendToolButtonClick);
  connect(StopToolButton, &QToolButton::clicked, this, &TPacketGeneratorForm::StopToolButtonClick);
  connect(OptionButton, &QToolButton::clicked, this, &TPacketGeneratorForm::OptionButtonClick);
  layout()->addWidget(bar);
}

void TPacketGeneratorForm::CreatePacketListView() {
  PacketListView = new QTreeWidget(this);
  PacketListView->setObjectName("PacketListView");
  PacketListView->setRootIsDecorated(false);
  PacketListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
  PacketListView->setSelectionBehavior(QAbstractItemView::SelectRows);
  PacketListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  PacketListView->setFont(QFont("Courier New"));
  PacketListView->setHeaderLabels({"Description", "Length", "Sent by ..."});
  PacketListView->setColumnWidth(DescriptionColumn, 200);
  PacketListView->setColumnWidth(LengthColumn, 75);
  PacketListView->setColumnWidth(AdapterColumn, 150);
  // Grid lines between the cells of the report view. A style sheet that styles the items
  // leaves the selection's background undrawn, so the selected rows name theirs (else their
  // text, in the highlighted-text colour, is white on white).
  PacketListView->setStyleSheet(
      "QTreeView::item { border-right: 1px solid lightgray; border-bottom: 1px solid lightgray; }"
      "QTreeView::item:selected { background: palette(highlight); color: palette(highlighted-text); }");
  // Item views receive drag and drop events on their viewport but key presses on the view itself,
  // so the filter watches both.
  PacketListView->viewport()->setAcceptDrops(true);
  PacketListView->viewport()->installEventFilter(this);
  PacketListView->installEventFilter(this);
  connect(PacketListView, &QTreeWidget::itemSelectionChanged, this, &TPacketGeneratorForm::PacketListViewSelectItem);
  // Double-click runs Modify, which edits the first selected row in list order rather than reading
  // the item the signal passes.
  connect(PacketListView, &QTreeWidget::itemDoubleClicked, this, &TPacketGeneratorForm::ModifyToolButtonClick);
  layout()->addWidget(PacketListView);
}

// A null row gives a null frame.
ZV_SEND_PACKET* TPacketGeneratorForm::FrameOfRow(const QTreeWidgetItem* row) {
  return row == nullptr ? nullptr : reinterpret_cast<ZV_SEND_PACKET*>(row->data(0, kFrameRole).value<quintptr>());
}

QTreeWidgetItem* TPacketGeneratorForm::MakeRow(ZV_SEND_PACKET* frame) const {
  auto* row = new QTreeWidgetItem;
  // The pointer is stored before WriteRow, because WriteRow reads the frame back from the row; the
  // caller puts the row into the view.
  row->setData(0, kFrameRole, QVariant::fromValue(reinterpret_cast<quintptr>(frame)));
  WriteRow(row);
  return row;
}

// Dereferences the row's frame, so the row must carry a non-null pointer; the adapter column is
// left empty for a frame without an adapter.
void TPacketGeneratorForm::WriteRow(QTreeWidgetItem* row) const {
  const ZV_SEND_PACKET* frame = FrameOfRow(row);
  row->setText(DescriptionColumn, QString::fromStdString(SendFrameDescription(*frame)));
  row->setText(LengthColumn, QString::number(frame->FrameLength));
  row->setText(AdapterColumn,
               frame->FrameAdapter == nullptr ? QString() : QString::fromStdString(frame->FrameAdapter->Description));
}

// selectedItems returns rows in the order they were selected, so this scans the top-level rows
// instead: selecting row 3 and then row 1 yields row 1 followed by row 3.
std::vector<QTreeWidgetItem*> TPacketGeneratorForm::SelectedRowsInOrder() const {
  std::vector<QTreeWidgetItem*> rows;
  for (int i = 0; i < PacketListView->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = PacketListView->topLevelItem(i);
    if (row->isSelected()) rows.push_back(row);
  }
  return rows;
}

void TPacketGeneratorForm::UpdateSelectionButtons() {
  const bool selected = !PacketListView->selectedItems().isEmpty();
  ModifyToolButton->setEnabled(selected);
  DeleteToolButton->setEnabled(selected);
  SendToolButton->setEnabled(selected);
}

// While sending, the send and stop handlers own the toolbar state, and StopToolButtonClick brings
// these buttons back into line with the selection.
void TPacketGeneratorForm::PacketListViewSelectItem() {
  if (!sending_) UpdateSelectionButtons();
}

// A new frame is appended to SendFrames and its row to the end of the list; if creation fails,
// neither is added.
void TPacketGeneratorForm::AddFrameButtonClick() {
  TDataFrameForm editor(this);
  if (editor.exec() != QDialog::Accepted) return;
  ZV_SEND_PACKET* frame = CreateSendFrame(editor.Result());
  if (frame == nullptr) {
    PsShowError(PS_INSUFFICIENT_MEMORY);
    return;
  }
  SendFrames().push_back(frame);
  PacketListView->addTopLevelItem(MakeRow(frame));
}

// Only the first selected row is edited. The row keeps its frame pointer, and WriteRow rereads it
// after a successful replace; on failure the row stays as it was.
void TPacketGeneratorForm::ModifyToolButtonClick() {
  std::vector<QTreeWidgetItem*> rows = SelectedRowsInOrder();
  if (rows.empty()) return;
  ZV_SEND_PACKET* frame = FrameOfRow(rows.front());
  TDataFrameForm editor(this);
  editor.PresetFrame(SendFrameContent(*frame));
  if (editor.exec() != QDialog::Accepted) return;
  if (!ReplaceSendFrame(frame, editor.Result())) {
    PsShowError(PS_INSUFFICIENT_MEMORY);
    return;
  }
  WriteRow(rows.front());
}

// Each row is deleted before its frame is removed, so at no step does a row in the view refer to a
// removed frame; removing rows also changes the selection, which updates the buttons.
void TPacketGeneratorForm::DeleteToolButtonClick() {
  for (QTreeWidgetItem* row : SelectedRowsInOrder()) {
    ZV_SEND_PACKET* frame = FrameOfRow(row);
    delete row;
    RemoveSendFrame(frame);
  }
}

bool TPacketGeneratorForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == PacketListView && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
    // The key is consumed even while sending, so the view gets no Delete either.
    if (!sending_) DeleteToolButtonClick();
    return true;
  }
  if (watched == PacketListView->viewport()) {
    switch (event->type()) {
      // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both. Only packet drag
      // data is accepted, and returning true keeps the viewport's own drag handling out.
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (AcceptsDrag(drag->mimeData())) {
          drag->acceptProposedAction();
        } else {
          drag->ignore();
        }
        return true;
      }
      case QEvent::Drop:
        PacketListViewDragDrop(static_cast<QDropEvent*>(event));
        return true;
      default:
        break;
    }
  }
  // All other events go to the base filter.
  return QWidget::eventFilter(watched, event);
}
