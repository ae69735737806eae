// "Address Book Editor": lists the address book and adds, changes and deletes its entries,
// saving the whole list after every change. In picker mode it also hands back the entry
// chosen with OK (or a double click).
#pragma once

#include <QStyle>
#include <vector>

#include "sdk/zvsdk.h"
#include "widgets/centred_dialog.h"

class QPushButton;
class QTableWidget;
class QToolButton;

class TAddrBookForm : public CentredDialog {
  Q_OBJECT

 public:
  enum class Mode { Normal, Picker };

  explicit TAddrBookForm(Mode mode, QWidget* parent = nullptr);

  // The entry chosen in picker mode (zero until OK).
  const ZV_NETWORK_ADDRESS& PickedEntry() const { return picked_; }

 public slots:
  void NewAddrBtnClick();
  void ModifyAddrBtnClick();
  void DelAddrBtnClick();
  void AddrListViewDblClick();
  void AddrListViewSelectItem();
  void OKBtnClick();

 private:
  void CreateList();
  void OpenWideEnoughForTheTexts();
  QToolButton* AddEditButton(const char* name, const QString& hint, QStyle::StandardPixmap picture,
                             void (TAddrBookForm::*handler)());
  void ShowRow(int row);
  int SelectedRow() const;
  // True (after its message) when the entry is a system or read-only entry.
  bool Refuses(const ZV_NETWORK_ADDRESS& entry, const char* action) const;
  void Save();

  Mode mode_;
  QTableWidget* AddrListView = nullptr;
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
  QPushButton* CloseBtn = nullptr;
  std::vector<ZV_NETWORK_ADDRESS> rows_;  // each row's own copy, in list order
  ZV_NETWORK_ADDRESS picked_{};
};
