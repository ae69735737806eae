// The display filter of a packet list: which listed packets get a row. A new filter is
// run over every listed packet on the event loop, a slice at a time (kSliceMs at most),
// its matches joining the table at the end of each slice, so that the first matches show
// at once and a long list never blocks the window; a newer filter drops a pass still
// running. Packets listed while no pass runs are tested as they arrive; while one runs,
// the pass reaches them itself. A filter naming tcp.stream or udp.stream has the listed
// packets' conversations numbered in capture order, once for the list.
#pragma once

#include <QObject>
#include <QTimer>
#include <memory>
#include <optional>
#include <vector>

#include "analysis/packet_list_model.h"
#include "engine/filter/filter_matcher.h"
#include "engine/filter/filter_program.h"
#include "engine/filter/packet_place.h"
#include "engine/streams/stream_index.h"

class PacketListFilter : public QObject {
  Q_OBJECT

 public:
  static constexpr int kSliceMs = 100;

  PacketListFilter(PacketListModel* model, QObject* parent);

  // Filters the list with the program (none: every packet is shown), dropping a pass that
  // is running.
  void SetProgram(std::unique_ptr<FilterProgram> program);
  bool HasProgram() const { return program_ != nullptr; }
  bool Running() const { return timer_.isActive(); }
  // Whether a packet being listed now (its number given) gets a row now; false while a
  // pass runs.
  bool Displays(ZV_CATPURE_DATA_PACKET* packet, uint64_t number);
  // The list was emptied: a pass running has nothing left to test.
  void ListCleared();

 signals:
  // After each slice of a pass: the rows added (packet indexes), and how far it is.
  void rowsAdded(const PacketListModel::RowMap& rows);
  void progress(qsizetype tested, qsizetype total);
  void finished();

 private:
  void RunSlice();
  bool Matches(qsizetype packetIndex);
  // frame.number and, when the filter asks for them, the streams of the packet listed at
  // that index (or being listed there now).
  PacketPlace Place(size_t packetIndex, const ZV_CATPURE_DATA_PACKET* packet);

  PacketListModel* model_;
  std::unique_ptr<FilterProgram> program_;
  FilterMatcher matcher_;
  QTimer timer_;
  qsizetype next_ = 0;  // the next packet the pass tests
  StreamIndex streamIndex_;
  std::vector<std::optional<StreamId>> streams_;  // of the first packets, in capture order
};
