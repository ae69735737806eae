/*
 * Builds the filter bar from a label, an editable combo box that holds the earlier filters, and
 * Apply and Clear buttons. Every edit recolours the box by compiling the typed text in
 * ShowValidity. Enter, Apply, choosing a history entry, Clear and Apply(text) all end in
 * ApplyFilterBtnClick. That method refuses a text that does not compile, showing a tooltip, and
 * otherwise records it in applied_, moves it to the top of the history and emits filterApplied.
 * The history is read from the settings store once, at construction, and the whole list is written
 * back after each Remember.
 */
#include "analysis/display_filter/display_filter_bar.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QToolTip>
#include <memory>

#include "engine/core/settings_keys.h"
#include "engine/core/status.h"
#include "engine/filter/display_filter.h"
#include "platform/settings_store.h"

namespace {

constexpr char kHistoryValuePrefix[] = "DisplayFilter";

// Settings value names are 1-based: entry 0 is "DisplayFilter1" and entry 19 is "DisplayFilter20".
std::string HistoryValueName(int entry) { return kHistoryValuePrefix + std::to_string(entry + 1); }

// True for a text that compiles; the error filled otherwise.
bool Compiles(const QString& text, FilterError* error) {
  // The compiled program is thrown away; only the status and the error are used.
  std::unique_ptr<FilterProgram> program;
  return CompileDisplayFilter(text.toStdString(), &program, error) == PS_SUCCESS;
}

}  // namespace

TDisplayFilterBar::TDisplayFilterBar(QWidget* parent) : QWidget(parent) {
  setObjectName("DisplayFilterBar");
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  auto* label = new QLabel("Filter:", this);
  layout->addWidget(label);
  DisplayFilterCombo = new QComboBox(this);
  DisplayFilterCombo->setObjectName("DisplayFilterCombo");
  DisplayFilterCombo->setEditable(true);
  // Pressing Enter never adds an item by itself, so only Remember decides the order of the history
  // and removes duplicates.
  DisplayFilterCombo->setInsertPolicy(QComboBox::NoInsert);
  DisplayFilterCombo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  DisplayFilterCombo->lineEdit()->setPlaceholderText("Display filter, e.g. ip.addr == 10.0.0.0/8 && tcp.port == 443");
  DisplayFilterCombo->lineEdit()->setClearButtonEnabled(false);
  label->setBuddy(DisplayFilterCombo);
  layout->addWidget(DisplayFilterCombo, 1);
  ApplyFilterBtn = new QToolButton(this);
  ApplyFilterBtn->setObjectName("ApplyFilterBtn");
  ApplyFilterBtn->setText("Apply");
  ApplyFilterBtn->setToolTip("Apply the display filter (Enter)");
  layout->addWidget(ApplyFilterBtn);
  ClearFilterBtn = new QToolButton(this);
  ClearFilterBtn->setObjectName("ClearFilterBtn");
  ClearFilterBtn->setText("Clear");
  ClearFilterBtn->setToolTip("Clear the display filter and show every packet");
  layout->addWidget(ClearFilterBtn);
  LoadHistory();
  // Adding the first item to an empty combo makes it current, so the box is reset here to open
  // empty. The signals are connected below, after the history is loaded, so loading neither
  // colours the box nor applies a filter.
  DisplayFilterCombo->setCurrentIndex(-1);

  connect(DisplayFilterCombo, &QComboBox::editTextChanged, this, &TDisplayFilterBar::ShowValidity);
  connect(DisplayFilterCombo->lineEdit(), &QLineEdit::returnPressed, this, &TDisplayFilterBar::ApplyFilterBtnClick);
  // A filter chosen from the history is applied at once.
  connect(DisplayFilterCombo, &QComboBox::textActivated, this, [this](const QString& text) {
    // Picking the filter that is already applied again does not apply it a second time.
    if (text != applied_) ApplyFilterBtnClick();
  });
  connect(ApplyFilterBtn, &QToolButton::clicked, this, &TDisplayFilterBar::ApplyFilterBtnClick);
  connect(ClearFilterBtn, &QToolButton::clicked, this, &TDisplayFilterBar::ClearFilterBtnClick);
}

// Trimmed, so a text of blanks counts as empty, and an empty text means no filter.
QString TDisplayFilterBar::Text() const { return DisplayFilterCombo->currentText().trimmed(); }

void TDisplayFilterBar::SetText(const QString& text) {
  DisplayFilterCombo->setEditText(text);
  DisplayFilterCombo->lineEdit()->setFocus();
}

void TDisplayFilterBar::Apply(const QString& text) {
  DisplayFilterCombo->setEditText(text);
  ApplyFilterBtnClick();
}

void TDisplayFilterBar::ApplyFilterBtnClick() {
  const QString text = Text();
  FilterError error;
  // An empty text is never compiled and is always accepted, which shows every packet.
  if (!text.isEmpty() && !Compiles(text, &error)) {
    QLineEdit* edit = DisplayFilterCombo->lineEdit();
    // The error tooltip opens just below the box's bottom-left corner, mapped to screen
    // coordinates.
    QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), QString::fromStdString(FilterErrorText(error)),
                       edit);
    // A rejected text leaves applied_ unchanged and emits nothing, so the list keeps the filter it
    // had.
    return;
  }
  applied_ = text;
  // The empty filter is never stored in the history.
  if (!text.isEmpty()) Remember(text);
  emit filterApplied(text);
}

void TDisplayFilterBar::ClearFilterBtnClick() {
  // Setting the text also fires editTextChanged, so ShowValidity resets the colour and the tooltip
  // before the empty filter is applied.
  DisplayFilterCombo->setEditText(QString());
  ApplyFilterBtnClick();
}

void TDisplayFilterBar::ShowValidity(const QString& typed) {
  const QString text = typed.trimmed();
  QLineEdit* edit = DisplayFilterCombo->lineEdit();
  // The palette is copied from the combo each time, so an empty text gets the combo's own
  // background back and not the last green or red.
  QPalette colours = DisplayFilterCombo->palette();
  FilterError error;
  if (text.isEmpty()) {
    edit->setToolTip(QString());
  } else if (Compiles(text, &error)) {
    colours.setColor(QPalette::Base, QColor::fromRgb(kValidBackground));
    edit->setToolTip(QString());
  } else {
    colours.setColor(QPalette::Base, QColor::fromRgb(kInvalidBackground));
    edit->setToolTip(QString::fromStdString(FilterErrorText(error)));
  }
  edit->setPalette(colours);
}

void TDisplayFilterBar::Remember(const QString& text) {
  // Blocks the combo's signals while it is reshuffled, so no intermediate text reaches
  // ShowValidity.
  const QSignalBlocker quiet(DisplayFilterCombo);
  // Matching is exact and case-sensitive. For example, applying b to the history [a, b, c] gives
  // [b, a, c]. The loop below then cuts the list to kHistoryEntries items, dropping the oldest.
  const int known = DisplayFilterCombo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (known >= 0) DisplayFilterCombo->removeItem(known);
  DisplayFilterCombo->insertItem(0, text);
  while (DisplayFilterCombo->count() > kHistoryEntries) DisplayFilterCombo->removeItem(DisplayFilterCombo->count() - 1);
  DisplayFilterCombo->setCurrentIndex(0);
  // Writes every item again, with item 0 under "DisplayFilter1".
  StoreHistory();
}

void TDisplayFilterBar::LoadHistory() {
  for (int entry = 0; entry < kHistoryEntries; ++entry) {
    const std::optional<std::string> text = zv::settings::ReadString(kZelvoranSettingsKey, HistoryValueName(entry));
    // Reading stops at the first missing value. An empty value is skipped but does not end the
    // list.
    if (!text) break;
    if (!text->empty()) DisplayFilterCombo->addItem(QString::fromStdString(*text));
  }
}

void TDisplayFilterBar::StoreHistory() const {
  // When the key cannot be created, nothing is written and nothing is reported.
  if (!zv::settings::CreateKey(kZelvoranSettingsKey)) return;
  for (int entry = 0; entry < DisplayFilterCombo->count(); ++entry) {
    zv::settings::WriteString(kZelvoranSettingsKey, HistoryValueName(entry), DisplayFilterCombo->itemText(entry).toStdString());
  }
}
