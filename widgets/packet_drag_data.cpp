/*
 * Mime data holding one counted reference per added packet, all released on destruction, and
 * offering the packet drag format beside QMimeData's own.
 */
#include "widgets/packet_drag_data.h"

#include "engine/packets/packet.h"

PacketDragData::~PacketDragData() {
  for (ZV_CATPURE_DATA_PACKET* packet : packets_) PsDereferencePacket(packet);
}

void PacketDragData::AddPacket(ZV_CATPURE_DATA_PACKET* packet, const QString& description) {
  PsReferencePacket(packet);
  packets_.push_back(packet);
  descriptions_.push_back(description);
}

bool PacketDragData::hasFormat(const QString& mimeType) const {
  // The custom format is reported even though no bytes are stored under it.
  return mimeType == QLatin1String(kPacketDragMimeType) || QMimeData::hasFormat(mimeType);
}

QStringList PacketDragData::formats() const { return QMimeData::formats() << QString(kPacketDragMimeType); }
