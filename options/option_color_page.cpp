// The "Color" page: each protocol's text colour and its "Mark Sub Protocol in summary" flag.
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>

#include "engine/dissection/protocol_registry.h"
#include "options/option_form.h"
#include "options/option_images.h"
#include "widgets/display_conversions.h"

namespace {

constexpr int kProtocolRowHeight = 20;
constexpr int kProtocolTextIndent = 24;
// The colour list's value for "no colour chosen".
constexpr DWORD kNoColour = 0x0FFFFFFF;
// The colour list's last item opens the colour dialog.
constexpr DWORD kCustomColour = 0xFFFFFFFF;

// Packs a colour in the order the colour list uses: red in the low byte, then green, then blue.
// For example, red (255,0,0) gives 0x0000FF, which matches "Red" in kStandardColours. The alpha
// channel is dropped.
DWORD ColorrefFromColor(const QColor& colour) {
  return static_cast<DWORD>(colour.red()) | static_cast<DWORD>(colour.green()) << 8 |
         static_cast<DWORD>(colour.blue()) << 16;
}

// Rows 20 pixels high; the text 24 pixels from the left in the protocol's colour; the
// marker picture at the left of the selected row.
class ProtocolRowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The indent is added to the base width so the shifted text is not clipped, and every row gets
    // the same fixed height.
    return QSize(QStyledItemDelegate::sizeHint(option, index).width() + kProtocolTextIndent, kProtocolRowHeight);
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    painter->save();
    // Filling with the base colour rather than the selection highlight leaves the marker as the
    // only sign of the selected row.
    painter->fillRect(option.rect, option.palette.base());
    if (option.state & QStyle::State_Selected) {
      // A 16-pixel marker sits 4 pixels in and is centred vertically; in a 20-pixel row it starts
      // 2 pixels down.
      QRect marker(option.rect.left() + 4, option.rect.top() + (option.rect.height() - 16) / 2, 16, 16);
      OptionImage(kSelectedProtocolImage).paint(painter, marker);
    }
    // The pen takes the item's foreground colour, which LoadColorPage and StoreProtocolColour set.
    painter->setPen(index.data(Qt::ForegroundRole).value<QColor>());
    QRect text = option.rect.adjusted(kProtocolTextIndent, 0, 0, 0);
    painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft, index.data(Qt::DisplayRole).toString());
    painter->restore();
  }
};

// The standard colours with their names.
struct NamedColour {
  const char* name;
  DWORD colour;
};
// The values use ColorrefFromColor's byte order, so findData can match a colour picked in the
// colour dialog against these entries.
constexpr NamedColour kStandardColours[] = {
    {"Black", 0x000000},   {"Maroon", 0x000080}, {"Green", 0x008000},  {"Olive", 0x008080},
    {"Navy", 0x800000},    {"Purple", 0x800080}, {"Teal", 0x808000},   {"Gray", 0x808080},
    {"Silver", 0xC0C0C0},  {"Red", 0x0000FF},    {"Lime", 0x00FF00},   {"Yellow", 0x00FFFF},
    {"Blue", 0xFF0000},    {"Fuchsia", 0xFF00FF}, {"Aqua", 0xFFFF00},  {"White", 0xFFFFFF},
};

QIcon Swatch(DWORD colour) {
  QPixmap pixmap(16, 16);
  pixmap.fill(ColorFromColorref(colour));
  return QIcon(pixmap);
}

}  // namespace

QWidget* TOptionForm::CreateColorPage() {
  auto* page = new QWidget;
  ProtocolListBox = new QListWidget(page);
  ProtocolListBox->setObjectName("ProtocolListBox");
  // The delegate is parented to the list, so the list deletes it.
  ProtocolListBox->setItemDelegate(new ProtocolRowDelegate(ProtocolListBox));
  // Every row has the same fixed height, so uniform sizes spare the list from measuring each row.
  ProtocolListBox->setUniformItemSizes(true);
  connect(ProtocolListBox, &QListWidget::currentRowChanged, this, &TOptionForm::ProtocolListBoxClick);

  ProtocolColorList = new QComboBox(page);
  ProtocolColorList->setObjectName("ProtocolColorList");
  for (const NamedColour& entry : kStandardColours) {
    // Each item's data holds its DWORD colour, which ProtocolColorListSelect reads back.
    ProtocolColorList->addItem(Swatch(entry.colour), entry.name, QVariant::fromValue(entry.colour));
  }
  // The Custom item stays last, and ChooseCustomColour inserts picked colours just before it.
  ProtocolColorList->addItem("Custom...", QVariant::fromValue(kCustomColour));
  ProtocolColorList->setCurrentIndex(-1);  // kNoColour: nothing chosen yet
  // activated fires on every pick the user makes, even of the item already shown, so Custom can be
  // chosen again. A setCurrentIndex call from code does not fire it.
  connect(ProtocolColorList, &QComboBox::activated, this, &TOptionForm::ProtocolColorListSelect);

  ProtocolCheckBox = new QCheckBox("Mark Sub Protocol in summary", page);
  ProtocolCheckBox->setObjectName("ProtocolCheckBox");
  // clicked, unlike toggled, is not emitted by the setChecked call in ProtocolListBoxClick.
  // Showing a row therefore does not mark the form modified.
  connect(ProtocolCheckBox, &QCheckBox::clicked, this, &TOptionForm::ProtocolCheckBoxClick);

  auto* layout = new QGridLayout(page);
  layout->addWidget(new QLabel("Protocols:", page), 0, 0);
  layout->addWidget(ProtocolListBox, 1, 0, 3, 1);
  layout->addWidget(new QLabel("Text Color:", page), 1, 1);
  layout->addWidget(ProtocolColorList, 2, 1);
  layout->addWidget(ProtocolCheckBox, 3, 1, Qt::AlignTop);
  layout->setColumnStretch(0, 1);
  return page;
}

void TOptionForm::LoadColorPage() {
  ProtocolListBox->clear();
  attributes_.clear();
  // Rows follow ProtocolRegistry's order, and attributes_ holds a working copy at the same index;
  // Apply writes the copies back by that index.
  for (PROTOCOL_HANDLE protocol : ProtocolRegistry()) {
    const ZV_PROTOCOL_ATTRIBUTE& attributes = ProtocolRecord(protocol)->Attributes;
    auto* item = new QListWidgetItem(QString::fromUtf8(PsGetProtocolDisplayName(protocol)), ProtocolListBox);
    item->setForeground(ColorFromColorref(attributes.TextColor));
    attributes_.push_back(attributes);
  }
  // The direct call also covers the cases where the row does not change, such as an empty
  // registry.
  ProtocolListBox->setCurrentRow(attributes_.empty() ? -1 : 0);
  ProtocolListBoxClick();
}

void TOptionForm::ProtocolListBoxClick() {
  int row = ProtocolListBox->currentRow();
  if (row < 0 || static_cast<size_t>(row) >= attributes_.size()) return;
  // Only the check box follows the selected row; the colour list keeps its last selection.
  ProtocolCheckBox->setChecked(attributes_[row].MarkSubProtocols != 0);
}

void TOptionForm::ProtocolCheckBoxClick() {
  int row = ProtocolListBox->currentRow();
  if (row < 0 || static_cast<size_t>(row) >= attributes_.size()) return;
  attributes_[row].MarkSubProtocols = ProtocolCheckBox->isChecked() ? 1 : 0;
  SetModified(true);
}

void TOptionForm::ProtocolColorListSelect(int index) {
  // -1 means no item is selected.
  if (index < 0) return;
  DWORD colour = ProtocolColorList->itemData(index).value<DWORD>();
  // The last item carries kCustomColour and opens the colour dialog instead of being stored.
  if (colour == kCustomColour) {
    ChooseCustomColour();
    return;
  }
  StoreProtocolColour(colour);
}

// Stands in for double-clicking the colour list: a colour chosen in the colour dialog
// becomes the list's selection and is applied.
void TOptionForm::ChooseCustomColour() {
  QColorDialog dialog(this);
  dialog.setObjectName("ColorDialog");
  if (dialog.exec() != QDialog::Accepted) {
    // Cancelling clears the selection so that "Custom..." is not left showing as if it were a
    // colour.
    ProtocolColorList->setCurrentIndex(-1);
    return;
  }
  DWORD colour = ColorrefFromColor(dialog.selectedColor());
  int index = ProtocolColorList->findData(QVariant::fromValue(colour));
  if (index < 0) {
    // A colour not yet listed is inserted before "Custom...". For example, (18,52,86) packs to
    // 0x563412 and is listed under that name. Picking it again later finds this item.
    index = ProtocolColorList->count() - 1;
    QString name = QString::asprintf("0x%06X", colour);
    ProtocolColorList->insertItem(index, Swatch(colour), name, QVariant::fromValue(colour));
  }
  ProtocolColorList->setCurrentIndex(index);
  StoreProtocolColour(colour);
}

void TOptionForm::StoreProtocolColour(DWORD colour) {
  int row = ProtocolListBox->currentRow();
  // kNoColour is never stored, and a colour reaches the working copy only while a protocol row is
  // selected.
  if (row < 0 || static_cast<size_t>(row) >= attributes_.size() || colour == kNoColour) return;
  attributes_[row].TextColor = colour;
  ProtocolListBox->item(row)->setForeground(ColorFromColorref(colour));
  SetModified(true);
}
