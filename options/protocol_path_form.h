// "Choose Protocol Path": a place in the protocol tree for a protocol-path rule, and
// whether the packet's path may go on below it.
#pragma once

#include <vector>

#include "engine/profiles/rule_tree.h"
#include "widgets/centred_dialog.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTreeWidget;

class TProtocolPathForm : public CentredDialog {
  Q_OBJECT

 public:
  // Filled from an existing protocol-path node when one is given.
  explicit TProtocolPathForm(const ZV_RULE_TREE* existing, QWidget* parent = nullptr);

  // The path from the root down to the chosen node, and IncludeSubProtocols.
  std::vector<PROTOCOL_HANDLE> ProtocolPath() const;
  void GetRule(ZV_RULE_TREE& fields) const;

 private:
  void ProtocolTreeViewChange();
  void SelectPath(const std::vector<PROTOCOL_HANDLE>& path);

  QTreeWidget* ProtocolTreeView;
  QLabel* PathLabel;
  QCheckBox* SubProtCheckBox;
  QPushButton* OKBtn;
};
