// The packet generator window: the frames of SendFrames as rows, composed in the frame
// editor or dropped from an analysis window's packet list, and sent on their adapters by
// the window's timer once, for a number of rounds or until stopped. Sending follows the
// order of the rows, which may differ from the order of SendFrames.
#pragma once

#include <QWidget>
#include <vector>

#include "engine/capture/send_loop.h"

class QDropEvent;
class QMimeData;
class QTimer;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

class TPacketGeneratorForm : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSmallestWidth = 600;

  // Lists every frame of SendFrames, in order.
  explicit TPacketGeneratorForm(QWidget* parent = nullptr);
  ~TPacketGeneratorForm() override;

  bool IsSending() const { return sending_; }
  // The frame a row stands for.
  static ZV_SEND_PACKET* FrameOfRow(const QTreeWidgetItem* row);

 public slots:
  void PacketListViewSelectItem();
  void AddFrameButtonClick();
  void ModifyToolButtonClick();
  void DeleteToolButtonClick();
  void SendToolButtonClick();
  void StopToolButtonClick();
  void SendTimerTimer();
  void OptionButtonClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateToolBar();
  void CreatePacketListView();
  QToolButton* AddToolButton(const char* name, const QString& hint, int standardIcon);
  QTreeWidgetItem* MakeRow(ZV_SEND_PACKET* frame) const;
  void WriteRow(QTreeWidgetItem* row) const;
  std::vector<QTreeWidgetItem*> SelectedRowsInOrder() const;
  void UpdateSelectionButtons();
  bool AcceptsDrag(const QMimeData* data) const;
  void PacketListViewDragDrop(QDropEvent* event);

  QToolButton* AddFrameButton = nullptr;
  QToolButton* ModifyToolButton = nullptr;
  QToolButton* DeleteToolButton = nullptr;
  QToolButton* SendToolButton = nullptr;
  QToolButton* StopToolButton = nullptr;
  QToolButton* OptionButton = nullptr;
  QTreeWidget* PacketListView = nullptr;
  QTimer* SendTimer = nullptr;

  SendLoop sendLoop_;
  bool sending_ = false;
};
