// What a drag of packet rows carries: a reference to each dragged packet, in row order,
// with the row's summary text as its description. The packet generator takes them.
#pragma once

#include <QMimeData>
#include <QStringList>
#include <vector>

#include "sdk/zvsdk.h"

inline constexpr char kPacketDragMimeType[] = "application/x-zelvoran-packets";

class PacketDragData : public QMimeData {
  Q_OBJECT

 public:
  PacketDragData() = default;
  ~PacketDragData() override;

  // Takes a reference to the packet.
  void AddPacket(ZV_CATPURE_DATA_PACKET* packet, const QString& description);
  // Borrowed: valid while this object lives.
  const std::vector<ZV_CATPURE_DATA_PACKET*>& Packets() const { return packets_; }
  const QStringList& Descriptions() const { return descriptions_; }

  bool hasFormat(const QString& mimeType) const override;
  QStringList formats() const override;

 private:
  std::vector<ZV_CATPURE_DATA_PACKET*> packets_;
  QStringList descriptions_;
};
