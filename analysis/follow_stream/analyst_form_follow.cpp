// Follow TCP Stream / Follow UDP Stream from the packet list's popup menu: the selected
// packet's conversation, numbered over the window's listed packets, opened in a Follow
// Stream window (docs/follow-stream.md), whose "Filter on this stream" puts the stream's
// filter into the filter bar and applies it.
#include "analysis/display_filter/display_filter_bar.h"
#include "analysis/follow_stream/follow_stream_form.h"
#include "analysis/packet_list_model.h"
#include "analysis/zv_data_analyst_form.h"
#include "engine/streams/stream_follow.h"

std::optional<TransportKind> TZVDataAnalystForm::SelectedTransport() const {
  const ZV_CATPURE_DATA_PACKET* packet = ShownPacket();
  TransportSegment segment;
  if (packet == nullptr || !ReadTransportSegment(packet, &segment)) return std::nullopt;
  return segment.kind;
}

void TZVDataAnalystForm::FollowStreamOf(TransportKind kind) {
  if (selectedPacket_ < 0) return;
  std::optional<StreamId> stream = StreamOfPacket(model_->Packets(), static_cast<size_t>(selectedPacket_));
  if (!stream || stream->kind != kind) return;
  auto* form = new TFollowStreamForm(FollowStream(model_->Packets(), *stream), this);
  connect(form, &TFollowStreamForm::filterRequested, DisplayFilterBar, &TDisplayFilterBar::Apply);
  form->show();
}

void TZVDataAnalystForm::FollowTcpStreamClick() { FollowStreamOf(TransportKind::Tcp); }

void TZVDataAnalystForm::FollowUdpStreamClick() { FollowStreamOf(TransportKind::Udp); }
