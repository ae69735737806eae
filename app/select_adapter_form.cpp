/*
 * Builds the modal adapter dialog from the caller's adapter list. The dialog holds that list by
 * reference, so the list must outlive the dialog. FormCreate adds one checkable row per adapter
 * and stores the adapter's position in the list on the row. OkBitBtnClick copies the ticked
 * adapters into chosenAdapters_ by that position and accepts the dialog. Cancel rejects it and
 * leaves the earlier choice as it was.
 */
#include "app/select_adapter_form.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "widgets/display_conversions.h"

namespace {

constexpr int kDeviceColumnWidth = 150;  // at least
// A row whose device name equals this, ignoring case, is marked as dial-up.
constexpr char kDialUpDevice[] = "\\Device\\NdisWanIp";
// Each row keeps its adapter's position here, so the choice never depends on the row text.
constexpr int kIndexRole = Qt::UserRole;

QIcon AdapterImage(bool dialUp) {
  return QApplication::style()->standardIcon(dialUp ? QStyle::SP_DriveCDIcon : QStyle::SP_DriveNetIcon);
}

}  // namespace

TZVSelectAdapterForm::TZVSelectAdapterForm(const std::vector<ZV_ADAPTER_INFO>& adapters, QWidget* parent)
    : QDialog(parent), adapters_(adapters) {
  setObjectName("TZVSelectAdapterForm");
  setWindowTitle("Select Adapter");
  setModal(true);
  // Needed so the dialog paints the palette's Window colour set below.
  setAutoFillBackground(true);
  QPalette moneyGreen = palette();
  moneyGreen.setColor(QPalette::Window, QColor(0xC0, 0xDC, 0xC0));
  setPalette(moneyGreen);

  auto* banner = new QLabel("<b>Select the network adapters to capture on</b>", this);
  banner->setObjectName("BannerLabel");
  ZVAdapterListView = new QTreeWidget(this);
  ZVAdapterListView->setObjectName("ZVAdapterListView");
  ZVAdapterListView->setHeaderLabels({"Adapter Name", "Device Name"});
  ZVAdapterListView->setRootIsDecorated(false);
  ZVAdapterListView->setSortingEnabled(false);
  ZVAdapterListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The description takes the room the dialog has; the interface name beside it is
  // shown whole (see FormCreate). No dial-up warning: Linux has no "RAS Async Adapter".
  ZVAdapterListView->header()->setStretchLastSection(false);
  // Column 0 takes the spare width; column 1's width is set at the end of FormCreate.
  ZVAdapterListView->header()->setSectionResizeMode(0, QHeaderView::Stretch);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName("OkBitBtn");
  buttons->button(QDialogButtonBox::Cancel)->setObjectName("CancelBitBtn");
  connect(buttons, &QDialogButtonBox::accepted, this, &TZVSelectAdapterForm::OkBitBtnClick);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(banner);
  layout->addWidget(ZVAdapterListView, 1);
  layout->addWidget(buttons);
  resize(420, 300);
  FormCreate();
}

void TZVSelectAdapterForm::FormCreate() {
  for (size_t index = 0; index < adapters_.size(); ++index) {
    const ZV_ADAPTER_INFO& adapter = adapters_[index];
    const QString device = FieldText(adapter.AdapterDeviceName);
    // For example, "\device\ndiswanip" also counts as dial-up.
    const bool dialUp = device.compare(kDialUpDevice, Qt::CaseInsensitive) == 0;
    QString caption = FieldText(adapter.AdapterDescription);
    // The prefix is joined to the description without a space.
    if (dialUp) caption.prepend("(Modem,ISDN,Dial-up Connections)");
    auto* row = new QTreeWidgetItem(ZVAdapterListView, {caption, device});
    row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    // Each row starts unticked, so OK with nothing ticked gives an empty choice.
    row->setCheckState(0, Qt::Unchecked);
    row->setIcon(0, AdapterImage(dialUp));
    row->setData(0, kIndexRole, static_cast<qulonglong>(index));
  }
  ZVAdapterListView->resizeColumnToContents(1);
  // Column 1 fits its longest device name but is never under 150 pixels: a content width of 90
  // gives 150, and 200 stays 200.
  ZVAdapterListView->setColumnWidth(1, std::max(ZVAdapterListView->columnWidth(1), kDeviceColumnWidth));
}

void TZVSelectAdapterForm::OkBitBtnClick() {
  // Cleared first, so pressing OK again replaces the choice instead of adding to it.
  chosenAdapters_.clear();
  for (int i = 0; i < ZVAdapterListView->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = ZVAdapterListView->topLevelItem(i);
    if (row->checkState(0) != Qt::Checked) continue;
    // The stored position indexes adapters_, which is why the caller's list must not change while
    // the dialog is open.
    chosenAdapters_.push_back(adapters_[row->data(0, kIndexRole).toULongLong()]);
  }
  accept();
}
