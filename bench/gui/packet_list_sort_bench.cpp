// Sorting a large packet list by a header: for each column's first sort (its keys made,
// the rows ordered) and for a second click that reverses it (keys kept), how long until
// the rows are in order and the longest the event loop waited for one step of it, over a
// list of UDP packets whose lengths and times vary.
//
//   packet_list_sort_bench [PACKETS]   (1,000,000 by default; run from build*/bin/)
#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/packet_list_model.h"
#include "engine/dissection/decoder_loader.h"
#include "engine/packets/packet.h"
#include "engine/startup/engine_startup.h"

namespace {

// Ethernet, IPv4 and UDP; lengths 60-250, addresses and ports varying with the index.
ZV_CATPURE_DATA_PACKET* MakePacket(uint64_t index) {
  const size_t length = 60 + index * 37 % 191;
  std::vector<uint8_t> record(sizeof(ZV_CAPTURE_HEADER) + length, 0);
  ZV_CAPTURE_HEADER header{};
  const uint64_t time = 133594528891230000ULL + (index * 7919 % 1000003) * 1000;  // not in capture order
  header.TimeStamp = FILETIME{static_cast<DWORD>(time), static_cast<DWORD>(time >> 32)};
  header.CapturedLength = static_cast<DWORD>(length);
  std::copy_n(reinterpret_cast<const uint8_t*>(&header), sizeof header, record.begin());
  uint8_t* frame = record.data() + sizeof header;
  const uint8_t host = static_cast<uint8_t>(index % 250 + 1);
  const uint8_t head[] = {0x02, 0x5a, 0x56, 0, 0, 2, 0x02, 0x5a, 0x56, 0, 0, host, 0x08, 0x00,
                          0x45, 0, static_cast<uint8_t>((length - 14) >> 8), static_cast<uint8_t>(length - 14),
                          0, 1, 0, 0, 64, 17, 0, 0, 10, 0, static_cast<uint8_t>(index >> 8), host, 192, 168, 50, 2,
                          static_cast<uint8_t>(index >> 8), static_cast<uint8_t>(index), 0x00, 0x35,
                          static_cast<uint8_t>((length - 34) >> 8), static_cast<uint8_t>(length - 34), 0, 0};
  std::copy(std::begin(head), std::end(head), frame);
  return PsCreatePacket(nullptr, record.data(), record.size());
}

struct SortTimes {
  double total = 0;    // ms until the rows are in order
  double longest = 0;  // ms of the longest step the event loop waited for
};

SortTimes Sort(PacketListModel& model, int column, Qt::SortOrder order) {
  bool sorted = false;
  QMetaObject::Connection done = QObject::connect(
      &model, &PacketListModel::sortProgress, [&sorted](qsizetype keyed, qsizetype total) { sorted = keyed == total; });
  SortTimes times;
  QElapsedTimer whole;
  QElapsedTimer step;
  whole.start();
  step.start();
  model.sort(column, order);
  times.longest = static_cast<double>(step.nsecsElapsed()) / 1e6;
  while (!sorted) {
    step.restart();
    QCoreApplication::processEvents();
    times.longest = std::max(times.longest, static_cast<double>(step.nsecsElapsed()) / 1e6);
  }
  times.total = static_cast<double>(whole.nsecsElapsed()) / 1e6;
  QObject::disconnect(done);
  return times;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string base = std::filesystem::temp_directory_path() / "packet_list_sort_bench";
  std::filesystem::create_directories(base);
  setenv("ZELVORAN_REGISTRY", (base + "/registry.reg").c_str(), 1);
  setenv("XDG_DATA_HOME", base.c_str(), 1);
  QCoreApplication application(argc, argv);
  const uint64_t packets = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1'000'000;
  if (PsInitialize() != PS_SUCCESS || PsLoadProtocolAnalysts() != PS_SUCCESS) return 1;
  {
    PacketListModel model;
    for (uint64_t i = 0; i < packets; ++i) model.Append(MakePacket(i));
    model.PublishRows();
    std::printf("%llu packets\n", static_cast<unsigned long long>(packets));
    const struct { int column; const char* name; } columns[] = {
        {PacketListModel::LengthColumn, "Length"}, {PacketListModel::TimeColumn, "Time"},
        {PacketListModel::SourceColumn, "Source Address"}, {PacketListModel::SummaryColumn, "Summary"},
        {PacketListModel::IdColumn, "ID"}};
    for (const auto& column : columns) {
      const SortTimes first = Sort(model, column.column, Qt::AscendingOrder);
      const SortTimes again = Sort(model, column.column, Qt::DescendingOrder);
      std::printf("%-15s first sort %8.1f ms (longest step %6.1f ms), reversed %8.1f ms (longest step %6.1f ms)\n",
                  column.name, first.total, first.longest, again.total, again.longest);
    }
  }
  PsFinalize();
  std::filesystem::remove_all(base);
  return 0;
}
