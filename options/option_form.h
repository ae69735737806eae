// The options window "Network Analyst Options": edits copies of the current capture
// profile's settings (protocol colours, the protocol enable tree, the address filter
// tables and the rule tree) and installs them all at once on Apply, which also saves the
// profile's file; the profile row creates, deletes, renames and exports profiles at once.
#pragma once

#include <QDialog>
#include <functional>
#include <vector>

#include "engine/profiles/rule_tree_edit.h"
#include "sdk/zvsdk.h"

class PacketSource;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

class TOptionForm : public QDialog {
  Q_OBJECT

 public:
  // packets: the analysis window the data pattern dialog reads (may be empty).
  // refreshProfileBox: has the main window refill its own profile box.
  TOptionForm(const PacketSource* packets, std::function<void()> refreshProfileBox, QWidget* parent = nullptr);
  ~TOptionForm() override;

  bool Modified() const { return modified_; }
  // The working rule tree (may be empty).
  const ZV_RULE_TREE* WorkingRuleTree() const { return ruleTree_; }

 public slots:
  void OptListComboBoxSelect(int index);
  void NewOptBtnClick();
  void DelOptBtnClick();
  void RenOptBtnClick();
  void ExportOptBtnClick();
  void ProtocolListBoxClick();
  void ProtocolCheckBoxClick();
  void ProtocolColorListSelect(int index);
  void ProtocolTreeViewChange(QTreeWidgetItem* item);
  void FilterListBoxClick();
  void FilterListBoxCheck(QListWidgetItem* item);
  void FilterAddBtnClick();
  void FilterDelBtnClick();
  void FilterModifyBtnClick();
  void RuleInsertBtnClick();
  void RuleModifyBtnClick();
  void RuleDeleteBtnClick();
  void RuleToggleBtnClick();
  void OKBtnClick();
  void ApplyBtnClick();
  void RestoreBtnClick();

 protected:
  void done(int result) override;

 private:
  struct FilterFamily {
    int family;  // ZV_FILTER_FAMILY_ETHERNET or ZV_FILTER_FAMILY_IP
    PROTOCOL_HANDLE protocol;
    std::vector<ZV_ETHERNET_FILTER> entries;
  };

  QWidget* CreateHeader();
  QWidget* CreateProfileRow();
  QWidget* CreateColorPage();
  QWidget* CreateProtocolPage();
  QWidget* CreateFilterPage();
  QWidget* CreateRulePage();
  QWidget* CreateBottomRow();

  // Fills the profile box from the list and selects the current profile.
  void FillProfileBox();
  // Loads the working state from the engine (after opening and every profile change).
  void LoadWorkingState();
  void LoadColorPage();
  void LoadProtocolTree();
  void LoadFilterFamilies();
  void LoadRuleTree();
  void SetModified(bool modified);
  // Installs the working state in the engine and saves the current profile; false when the
  // profile file could not be written (reported, the edits stay pending).
  bool Apply();
  void ApplyProtocolTree();
  void ApplyFilterFamilies();
  // Makes another profile current and reloads (asking to apply pending edits first).
  void SwitchToProfile(int index);
  void ProfileListChanged();

  // Colour page
  void StoreProtocolColour(DWORD colour);
  void ChooseCustomColour();
  // Protocol filter page
  void SetSubtreeChecked(QTreeWidgetItem* item, Qt::CheckState state);
  void CheckAncestors(QTreeWidgetItem* item);
  // Advance filter page
  void ShowFamily(int row);
  void FillFilterList();
  void SetFilterRow(int row, const ZV_ETHERNET_FILTER& entry, int family);
  // Opens the family's entry dialog; true on OK with *entry replaced.
  bool EditFilterEntry(const FilterFamily& family, ZV_ETHERNET_FILTER* entry, bool modify);
  void UpdateFilterControls();
  FilterFamily* ShownFamily();
  // Data pattern page
  void RebuildRuleView(const RULE_TREE_POSITION* select);
  void AddRuleItems(QTreeWidgetItem* parent, ZV_RULE_TREE* node);
  bool SelectedRulePosition(RULE_TREE_POSITION* position) const;
  // Runs the rule type dialog and the chosen type's dialog; false on Cancel.
  bool EditRuleFields(ZV_RULE_TREE& fields, const ZV_RULE_TREE* existing);

  const PacketSource* packets_;
  std::function<void()> refreshProfileBox_;

  std::vector<ZV_PROTOCOL_ATTRIBUTE> attributes_;
  std::vector<FilterFamily> families_;
  ZV_RULE_TREE* ruleTree_ = nullptr;
  bool modified_ = false;
  int shownFamily_ = -1;  // row of FilterListBox shown in the entry list
  bool cascading_ = false;
  bool loading_ = false;

  QComboBox* OptListComboBox = nullptr;
  QToolButton* NewOptBtn = nullptr;
  QToolButton* DelOptBtn = nullptr;
  QToolButton* RenOptBtn = nullptr;
  QToolButton* ExportOptBtn = nullptr;
  QTabWidget* PageControl = nullptr;
  QListWidget* ProtocolListBox = nullptr;
  QComboBox* ProtocolColorList = nullptr;
  QCheckBox* ProtocolCheckBox = nullptr;
  QTreeWidget* ProtocolTreeView = nullptr;
  QListWidget* FilterListBox = nullptr;
  QTableWidget* FilterListView = nullptr;
  QToolButton* FilterAddBtn = nullptr;
  QToolButton* FilterDelBtn = nullptr;
  QToolButton* FilterModifyBtn = nullptr;
  QTreeWidget* RuleTreeView = nullptr;
  QPushButton* ApplyBtn = nullptr;
};
