// The adapter selection dialog: the adapters with a check box each; on OK the ticked ones,
// in list order, are the choice.
#pragma once

#include <QDialog>
#include <vector>

#include "engine/capture/adapter_info.h"

class QTreeWidget;

class TZVSelectAdapterForm : public QDialog {
  Q_OBJECT

 public:
  TZVSelectAdapterForm(const std::vector<ZV_ADAPTER_INFO>& adapters, QWidget* parent = nullptr);

  const std::vector<ZV_ADAPTER_INFO>& ChosenAdapters() const { return chosenAdapters_; }

 public slots:
  void OkBitBtnClick();

 private:
  void FormCreate();

  const std::vector<ZV_ADAPTER_INFO>& adapters_;
  std::vector<ZV_ADAPTER_INFO> chosenAdapters_;
  QTreeWidget* ZVAdapterListView;
};
