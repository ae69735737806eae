// The generator's sending: the selected rows in list order, on the window's timer, and
// the send options dialog.
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include "engine/capture/send_frames.h"
#include "engine/core/status.h"
#include "generator/packet_generator_form.h"
#include "generator/pkt_gen_opt_form.h"

// Rows are taken in list order. SendableFrames reports each frame whose adapter has closed through
// the callback and leaves it out of the returned list.
void TPacketGeneratorForm::SendToolButtonClick() {
  std::vector<QTreeWidgetItem*> rows = SelectedRowsInOrder();
  if (sending_ || rows.empty()) return;
  std::vector<ZV_SEND_PACKET*> frames;
  for (QTreeWidgetItem* row : rows) frames.push_back(FrameOfRow(row));
  frames = SendableFrames(frames, [](const ZV_SEND_PACKET& frame) {
    ShowMessage(MessageKind::Error, "ERROR",
                "Can't send '" + SendFrameDescription(frame) + "' data frame because Adapter was closed!");
  });
  const SendOptions& options = CurrentSendOptions();
  sendLoop_.Start(std::move(frames), options.SendRepeat);
  // QTimer::start takes an int, so the interval SendLoop derives from the delay is clamped to
  // INT32_MAX first.
  SendTimer->start(static_cast<int>(std::min<uint32_t>(SendLoop::TimerInterval(options.SendDelay), INT32_MAX)));
  // While sending, all toolbar buttons except Stop are disabled.
  for (QToolButton* button : {AddFrameButton, ModifyToolButton, SendToolButton, DeleteToolButton, OptionButton}) {
    button->setEnabled(false);
  }
  StopToolButton->setEnabled(true);
  sending_ = true;
}

void TPacketGeneratorForm::SendTimerTimer() {
  // When Tick returns false, sending ends as if Stop had been pressed.
  if (!sendLoop_.Tick(CurrentSendOptions().SendDelay)) StopToolButtonClick();
}

// Add and Option come back unconditionally, while modify, delete and send follow the current
// selection.
void TPacketGeneratorForm::StopToolButtonClick() {
  if (!sending_) return;
  SendTimer->stop();
  AddFrameButton->setEnabled(true);
  OptionButton->setEnabled(true);
  StopToolButton->setEnabled(false);
  sending_ = false;
  UpdateSelectionButtons();
  sendLoop_.Stop();
}

void TPacketGeneratorForm::OptionButtonClick() {
  TPktGenOptForm dialog(CurrentSendOptions(), this);
  // The options change only on OK.
  if (dialog.exec() == QDialog::Accepted) CurrentSendOptions() = dialog.Options();
}
