/*
 * Filters the model's packets in passes that a zero-interval QTimer runs one slice at a time.
 * SetProgram resets the rows and starts a pass. Each RunSlice tests packets from next_ onward and
 * appends the matches. While no pass runs, Displays tests each packet as it arrives. Place numbers
 * conversations in streams_ by packet index, in capture order. That numbering is kept across
 * passes and is dropped only by ListCleared.
 */
#include "analysis/display_filter/packet_list_filter.h"

#include <QElapsedTimer>
#include <numeric>

PacketListFilter::PacketListFilter(PacketListModel* model, QObject* parent) : QObject(parent), model_(model) {
  timer_.setInterval(0);
  connect(&timer_, &QTimer::timeout, this, &PacketListFilter::RunSlice);
}

void PacketListFilter::SetProgram(std::unique_ptr<FilterProgram> program) {
  timer_.stop();
  program_ = std::move(program);
  model_->PublishRows();
  if (program_ == nullptr) {
    PacketListModel::RowMap rows(model_->Packets().size());
    // With no program, every packet is a row. For example, 3 packets give {0, 1, 2}, and finished
    // is emitted at once, without the timer.
    std::iota(rows.begin(), rows.end(), 0U);
    model_->SetRows(std::move(rows));
    emit finished();
    return;
  }
  model_->SetRows({});
  next_ = 0;
  timer_.start();
  // The first slice runs now; the timer runs the rest.
  RunSlice();  // the first matches at once
}

bool PacketListFilter::Displays(ZV_CATPURE_DATA_PACKET* packet, uint64_t number) {
  // While a pass runs, it reaches this packet itself, because each slice rereads the packet count.
  if (Running()) return false;
  // number is 1-based, so number 1 is packet index 0.
  return program_ == nullptr || matcher_.Matches(*program_, packet, Place(number - 1, packet));
}

bool PacketListFilter::Matches(qsizetype packetIndex) {
  const auto index = static_cast<size_t>(packetIndex);
  ZV_CATPURE_DATA_PACKET* packet = model_->Packets()[index];
  return matcher_.Matches(*program_, packet, Place(index, packet));
}

PacketPlace PacketListFilter::Place(size_t packetIndex, const ZV_CATPURE_DATA_PACKET* packet) {
  if (!program_->needsStreams) return PacketPlace(packetIndex + 1);
  while (streams_.size() < packetIndex) streams_.push_back(streamIndex_.Add(model_->Packets()[streams_.size()]));
  if (streams_.size() == packetIndex) streams_.push_back(streamIndex_.Add(packet));
  return PacketPlace(packetIndex + 1, streams_[packetIndex]);
}

void PacketListFilter::ListCleared() {
  timer_.stop();
  streamIndex_ = StreamIndex();
  streams_.clear();
}

void PacketListFilter::RunSlice() {
  QElapsedTimer slice;
  slice.start();
  PacketListModel::RowMap rows;
  const auto total = static_cast<qsizetype>(model_->Packets().size());
  // The clock is checked before each packet, so a slice can run past kSliceMs by one test.
  while (next_ < total && slice.elapsed() < kSliceMs) {
    if (Matches(next_)) rows.push_back(static_cast<uint32_t>(next_));
    ++next_;
  }
  // Emitted after every slice, even when the slice matched nothing.
  model_->AddRows(rows);
  emit rowsAdded(rows);
  emit progress(next_, total);
  if (next_ < total) return;
  timer_.stop();
  emit finished();
}
