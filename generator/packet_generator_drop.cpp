// Packets dropped on the generator's list from an analysis window's packet list: each
// becomes a frame of SendFrames, its row inserted before the row under the drop point.
#include <QDropEvent>
#include <QTreeWidget>

#include "engine/capture/send_frames.h"
#include "engine/core/status.h"
#include "generator/packet_generator_form.h"
#include "widgets/packet_drag_data.h"

namespace {

ComposedFrame FrameOfPacket(const ZV_CATPURE_DATA_PACKET& packet, const QString& description) {
  ComposedFrame frame;
  frame.Adapter = packet.Adapter;
  frame.Description = description.toStdString();
  frame.Bytes.assign(packet.Frame, packet.Frame + packet.Header.CapturedLength);
  return frame;
}

}  // namespace

// Only an analysis window's packet list makes packet drag data.
bool TPacketGeneratorForm::AcceptsDrag(const QMimeData* data) const {
  return qobject_cast<const PacketDragData*>(data) != nullptr;
}

void TPacketGeneratorForm::PacketListViewDragDrop(QDropEvent* event) {
  const auto* data = qobject_cast<const PacketDragData*>(event->mimeData());
  if (data == nullptr) {
    event->ignore();
    return;
  }
  QTreeWidgetItem* under = PacketListView->itemAt(event->position().toPoint());
  int insertAt = under == nullptr ? PacketListView->topLevelItemCount() : PacketListView->indexOfTopLevelItem(under);
  const std::vector<ZV_CATPURE_DATA_PACKET*>& packets = data->Packets();
  for (size_t i = 0; i < packets.size(); ++i) {
    const QString description = data->Descriptions().value(static_cast<qsizetype>(i));
    ZV_SEND_PACKET* frame = CreateSendFrame(FrameOfPacket(*packets[i], description));
    if (frame == nullptr) {
      PsShowError(PS_INSUFFICIENT_MEMORY);
      break;
    }
    SendFrames().push_back(frame);
    PacketListView->insertTopLevelItem(insertAt++, MakeRow(frame));
  }
  event->acceptProposedAction();
}
