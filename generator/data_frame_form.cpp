/*
 * Builds the frame editor dialog and handles every part of it except the decode: the adapter
 * choice, the description, the bytes, resizing and OK. The constructor creates the hex editor and
 * connects its two signals to the handlers in the decode file. It then lays out the header, the
 * fields, the editor, the button row and the hidden decode tree, fills the adapter box and loads
 * 100 zero bytes. LoadBytes is the path every whole-buffer replacement here takes. OK is enabled
 * only with an adapter, a non-empty description and at least one byte, and OkBitBtnClick copies
 * these three into result_ before accepting.
 */
#include "generator/data_frame_form.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "engine/capture/open_adapters.h"
#include "engine/dissection/field_nodes.h"
#include "generator/data_size_form.h"
#include "widgets/hex_editor.h"

namespace {

constexpr int kDialogWidth = 600;
constexpr int kHexFontPixels = 13;
constexpr int kHeaderImagePixels = 32;

QPushButton* Button(QWidget* parent, const char* name, const QString& caption) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  return button;
}

}  // namespace

TDataFrameForm::TDataFrameForm(QWidget* parent) : QDialog(parent) {
  setObjectName("TDataFrameForm");
  setWindowTitle("Data Frame Editor");
  setModal(true);
  // Only the width comes from resize; setFixedHeight pins the height, which AdvanceButtonClick
  // later switches between kCollapsedHeight and kExpandedHeight.
  resize(kDialogWidth, kCollapsedHeight);
  setFixedHeight(kCollapsedHeight);

  DataHexEditor = new THexEditor(this);
  DataHexEditor->setObjectName("DataHexEditor");
  QFont hexFont("Courier");
  hexFont.setPixelSize(kHexFontPixels);
  DataHexEditor->setFont(hexFont);
  // Colours each byte's text by the decoded field that covers it, using fieldTree_, which is null
  // until a decode succeeds; an invalid colour leaves the editor's text colour as it was, and the
  // background is never changed.
  DataHexEditor->setByteColorCallback([this](qsizetype position, QColor& text, QColor&) {
    QColor colour = FieldByteColour(fieldTree_, position, DataHexEditor->size());
    if (colour.isValid()) text = colour;
  });
  // stateChanged refreshes the size label, OK and the tree selection; dataChanged re-decodes when
  // expanded.
  connect(DataHexEditor, &THexEditor::stateChanged, this, &TDataFrameForm::DataHexEditorStateChanged);
  connect(DataHexEditor, &THexEditor::dataChanged, this, &TDataFrameForm::DataHexEditorModified);
  // Must run before the layout below, which adds DataTreeView at the bottom.
  CreateDecodeTree();

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(CreateHeader());
  layout->addWidget(CreateFrameFields());
  layout->addWidget(DataHexEditor, 1);
  layout->addWidget(CreateEditorButtons());
  layout->addWidget(DataTreeView, 1);

  // The adapter box is filled before LoadBytes, because LoadBytes ends in UpdateOkEnabled, which
  // reads the box, NameEdit and the editor size; with the name still empty, OK stays disabled in
  // add mode.
  FillAdapterBox();
  LoadBytes(QByteArray(kNewFrameSize, '\0'));
}

// Frees the owned field-node tree; the widgets are deleted by their QObject parent afterwards, so
// DataTreeView still exists when ClearDecode clears it.
TDataFrameForm::~TDataFrameForm() { ClearDecode(); }

QWidget* TDataFrameForm::CreateHeader() {
  auto* header = new QWidget(this);
  auto* image = new QLabel(header);
  image->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(kHeaderImagePixels));
  auto* title = new QLabel("Data Frame Editor", header);
  title->setObjectName("TitleLabel");
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(image);
  row->addWidget(title, 1);
  return header;
}

QWidget* TDataFrameForm::CreateFrameFields() {
  auto* fields = new QWidget(this);
  NICComboBoxEx = new QComboBox(fields);
  NICComboBoxEx->setObjectName("NICComboBoxEx");
  NameEdit = new QLineEdit(fields);
  NameEdit->setObjectName("NameEdit");
  // OK starts disabled and is the default button, so Enter triggers it only once UpdateOkEnabled
  // has enabled it.
  OkBitBtn = Button(fields, "OkBitBtn", "OK");
  OkBitBtn->setEnabled(false);
  OkBitBtn->setDefault(true);
  QPushButton* cancel = Button(fields, "CancelBitBtn", "Cancel");
  // Both text and adapter changes re-evaluate OK; the byte count is covered by the hex editor
  // handlers.
  connect(NICComboBoxEx, &QComboBox::currentIndexChanged, this, &TDataFrameForm::UpdateOkEnabled);
  connect(NameEdit, &QLineEdit::textChanged, this, &TDataFrameForm::UpdateOkEnabled);
  connect(OkBitBtn, &QPushButton::clicked, this, &TDataFrameForm::OkBitBtnClick);
  // Cancel leaves result_ untouched.
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* grid = new QGridLayout(fields);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->addWidget(new QLabel("Sent By", fields), 0, 0);
  grid->addWidget(NICComboBoxEx, 0, 1);
  grid->addWidget(OkBitBtn, 0, 2);
  grid->addWidget(new QLabel("Frame Description:", fields), 1, 0);
  grid->addWidget(NameEdit, 1, 1);
  grid->addWidget(cancel, 1, 2);
  grid->setColumnStretch(1, 1);
  return fields;
}

QWidget* TDataFrameForm::CreateEditorButtons() {
  auto* buttons = new QWidget(this);
  SizeBitBtn = Button(buttons, "SizeBitBtn", "Data Size");
  SizeLabel = new QLabel("0 bytes", buttons);
  SizeLabel->setObjectName("SizeLabel");
  CRCBitBtn = Button(buttons, "CRCBitBtn", "Compute CRC");
  CRCBitBtn->setToolTip("Select an area before compute CRC.");
  CrcLabel = new QLabel(buttons);
  CrcLabel->setObjectName("CrcLabel");
  AdvanceButton = Button(buttons, "AdvanceButton", "Analyze <<");
  connect(SizeBitBtn, &QPushButton::clicked, this, &TDataFrameForm::SizeBitBtnClick);
  connect(CRCBitBtn, &QPushButton::clicked, this, &TDataFrameForm::CRCBitBtnClick);
  connect(AdvanceButton, &QPushButton::clicked, this, &TDataFrameForm::AdvanceButtonClick);

  // The menu has one action; CRCBitBtnClick pops it up under the button.
  CRCPopupMenu = new QMenu(this);
  CRCPopupMenu->setObjectName("CRCPopupMenu");
  QAction* ipChecksum = CRCPopupMenu->addAction("IP Checksum");
  ipChecksum->setObjectName("IPChecksum1");
  connect(ipChecksum, &QAction::triggered, this, &TDataFrameForm::IPChecksum1Click);

  auto* row = new QHBoxLayout(buttons);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(SizeBitBtn);
  row->addWidget(SizeLabel);
  row->addWidget(CRCBitBtn);
  row->addWidget(CrcLabel, 1);
  row->addWidget(AdvanceButton);
  return buttons;
}

// Each adapter is stored as its pointer converted to an integer; SelectedAdapter and PresetFrame's
// findData depend on this same encoding. The pointers are borrowed.
void TDataFrameForm::FillAdapterBox() {
  for (ZV_ADAPTER_OPEN_BLOCK* adapter : OpenAdapters()) {
    NICComboBoxEx->addItem(style()->standardIcon(QStyle::SP_DriveNetIcon), QString::fromStdString(adapter->Description),
                           QVariant::fromValue(reinterpret_cast<quintptr>(adapter)));
  }
  // With no open adapters the index is -1, so SelectedAdapter returns null and OK cannot be
  // enabled.
  NICComboBoxEx->setCurrentIndex(NICComboBoxEx->count() > 0 ? 0 : -1);
}

ZV_ADAPTER_OPEN_BLOCK* TDataFrameForm::SelectedAdapter() const {
  if (NICComboBoxEx->currentIndex() < 0) return nullptr;
  return reinterpret_cast<ZV_ADAPTER_OPEN_BLOCK*>(NICComboBoxEx->currentData().value<quintptr>());
}

// findData returns -1 when the frame's adapter is not listed, which clears the selection; OK then
// stays disabled until one is picked. Setting the name fires textChanged, which re-evaluates OK.
void TDataFrameForm::PresetFrame(const ComposedFrame& frame) {
  const QVariant adapter = QVariant::fromValue(reinterpret_cast<quintptr>(frame.Adapter));
  NICComboBoxEx->setCurrentIndex(NICComboBoxEx->findData(adapter));
  NameEdit->setText(QString::fromStdString(frame.Description));
  LoadBytes(QByteArray(reinterpret_cast<const char*>(frame.Bytes.data()), static_cast<qsizetype>(frame.Bytes.size())));
}

// Calls DataHexEditorStateChanged directly so the size label and OK follow the new bytes. It does
// not re-decode; a caller that needs that calls DataHexEditorModified, as SizeBitBtnClick does.
void TDataFrameForm::LoadBytes(const QByteArray& bytes) {
  DataHexEditor->setData(bytes);
  DataHexEditor->setCursorPosition(0);
  DataHexEditorStateChanged();
}

void TDataFrameForm::UpdateOkEnabled() {
  OkBitBtn->setEnabled(SelectedAdapter() != nullptr && !NameEdit->text().isEmpty() && DataHexEditor->size() > 0);
}

void TDataFrameForm::OkBitBtnClick() {
  ZV_ADAPTER_OPEN_BLOCK* adapter = SelectedAdapter();
  // Repeats the adapter and size checks of UpdateOkEnabled; the description is not rechecked here.
  if (adapter == nullptr || DataHexEditor->size() == 0) return;
  const QByteArray& bytes = DataHexEditor->data();
  result_.Adapter = adapter;
  result_.Description = NameEdit->text().toStdString();
  // The bytes are copied into result_, while the adapter pointer is only borrowed.
  result_.Bytes.assign(bytes.begin(), bytes.end());
  accept();
}

// The size dialog allows 0 to 65535. resize truncates or pads with zeros at the end, so 100 bytes
// set to 120 gain 20 trailing zeros, and set to 60 lose the last 40. The cursor returns to 0, then
// DataHexEditorModified re-evaluates OK (a size of 0 disables it) and re-decodes when expanded.
void TDataFrameForm::SizeBitBtnClick() {
  TDataSizeForm dialog(static_cast<int>(DataHexEditor->size()), this);
  if (dialog.exec() != QDialog::Accepted) return;
  QByteArray bytes = DataHexEditor->data();
  bytes.resize(dialog.NewSize(), '\0');
  LoadBytes(bytes);
  DataHexEditorModified();
}
