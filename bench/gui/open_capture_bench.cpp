// Opening a large capture in the program: how soon the first rows show, how long the
// window keeps the event loop waiting while the file drains (the longest single event
// handled, and the longest gap between ticks of a 10 ms timer), how long draining takes,
// and the resident memory it costs per packet beyond the frame bytes.
//
//   open_capture_bench FILE [PACKETS]
// FILE is made (a capture data file of PACKETS frames, 1,000,000 by default) when it does
// not exist. Run it with ZELVORAN_REGISTRY and ZELVORAN_DRIVER pointing at files of its
// own (bench/open_capture_bench.sh does); it raises the memory limit in that settings
// store first, as a user would in the memory dialog.
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QTableView>
#include <QTimer>
#include <cstdio>
#include <fstream>
#include <string>

#include "analysis/packet_list_model.h"
#include "app/zelvoran_main_form.h"
#include "engine/core/engine_state.h"
#include "engine/core/settings_keys.h"
#include "engine/core/status.h"
#include "engine/files/capture_data_file.h"
#include "engine/packets/memory_limit.h"
#include "engine/packets/packet.h"
#include "platform/settings_store.h"

namespace {

uint64_t ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stoull(line.substr(6));
  }
  return 0;
}

// Ethernet, IPv4 and UDP headers and a payload; lengths vary from 60 to 250 bytes.
std::vector<uint8_t> Frame(uint64_t index) {
  const size_t length = 60 + index * 37 % 191;
  std::vector<uint8_t> frame(length, 0);
  const uint8_t head[] = {0x02, 0x5a, 0x56, 0, 0, 2, 0x02, 0x5a, 0x56, 0, 0, 1, 0x08, 0x00,
                          0x45, 0, static_cast<uint8_t>((length - 14) >> 8), static_cast<uint8_t>(length - 14),
                          0, 1, 0, 0, 64, 17, 0, 0, 192, 168, 50, 1, 192, 168, 50, 2,
                          0x9c, 0x40, 0x00, 0x35, static_cast<uint8_t>((length - 34) >> 8),
                          static_cast<uint8_t>(length - 34), 0, 0};
  std::copy(std::begin(head), std::end(head), frame.begin());
  for (size_t i = sizeof head; i < length; ++i) frame[i] = static_cast<uint8_t>(index + i);
  return frame;
}

bool MakeCaptureFile(const std::string& path, uint64_t packets) {
  CaptureDataWriter writer;
  if (writer.Open(path) != PS_SUCCESS) return false;
  std::vector<uint8_t> record;
  for (uint64_t i = 0; i < packets; ++i) {
    std::vector<uint8_t> frame = Frame(i);
    ZV_CAPTURE_HEADER header{};
    const uint64_t time = 133594528891230000ULL + i * 1000;
    header.TimeStamp = FILETIME{static_cast<DWORD>(time), static_cast<DWORD>(time >> 32)};
    header.CapturedLength = static_cast<DWORD>(frame.size());
    record.assign(reinterpret_cast<const uint8_t*>(&header), reinterpret_cast<const uint8_t*>(&header + 1));
    record.insert(record.end(), frame.begin(), frame.end());
    ZV_CATPURE_DATA_PACKET* packet = PsCreatePacket(nullptr, record.data(), record.size());
    int status = writer.Add(packet);
    PsDereferencePacket(packet);
    if (status != PS_SUCCESS) return false;
  }
  return writer.Finish() == PS_SUCCESS;
}

// Presses OK in the adapter dialog (no adapter ticked) and answers the open dialog.
void AnswerDialogs(const QString& path) {
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, path] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (dialog == nullptr) return;
    if (dialog->objectName() == "TZVSelectAdapterForm") {
      dialog->findChild<QAbstractButton*>("OkBitBtn")->click();
    } else if (auto* files = qobject_cast<QFileDialog*>(dialog)) {
      files->selectFile(path);
      QMetaObject::invokeMethod(files, "accept");
      poll->stop();
      poll->deleteLater();
    }
  });
  poll->start(5);
}

// Notes when the packet list is first drawn with packets in it.
class FirstPaintWithRows : public QObject {
 public:
  FirstPaintWithRows(QTableView* grid, const QElapsedTimer& clock, qint64* when)
      : grid_(grid), clock_(clock), when_(when) {
    grid->viewport()->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && *when_ < 0 &&
        !grid_->model()->index(0, PacketListModel::SummaryColumn).data().toString().isEmpty()) {
      *when_ = clock_.elapsed();
    }
    return false;
  }

 private:
  QTableView* grid_;
  const QElapsedTimer& clock_;
  qint64* when_;
};

// Times every event it delivers; the longest outermost delivery is the longest the
// program kept the event loop from running.
class TimingApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    if (depth_++ > 0) {
      bool handled = QApplication::notify(receiver, event);
      --depth_;
      return handled;
    }
    QElapsedTimer handling;
    handling.start();
    bool handled = QApplication::notify(receiver, event);
    --depth_;
    if (measuring && handling.elapsed() > longest) {
      longest = handling.elapsed();
      longestEvent = QString("%1 to %2").arg(event->type()).arg(receiver->metaObject()->className());
    }
    return handled;
  }
  bool measuring = false;
  qint64 longest = 0;
  QString longestEvent;

 private:
  int depth_ = 0;
};

TZVDataAnalystForm* OnlyAnalysisWindow(TZelvoranMainForm& form) {
  return form.findChild<TZVDataAnalystForm*>();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: open_capture_bench FILE [PACKETS]\n");
    return 2;
  }
  const std::string path = argv[1];
  const uint64_t wanted = argc > 2 ? std::stoull(argv[2]) : 1000000;
  TimingApplication application(argc, argv);
  SetMessageHook([](MessageKind, const std::string& caption, const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    return true;
  });
  if (!std::ifstream(path).good()) {
    std::printf("making %s with %llu packets\n", path.c_str(), static_cast<unsigned long long>(wanted));
    if (!MakeCaptureFile(path, wanted)) return 1;
  }
  zv::settings::CreateKey(kZelvoranKey);
  zv::settings::WriteDword(kZelvoranKey, "MaxMemoryUsage", kLargestMemoryLimitKiB * 1024);

  AnswerDialogs(QFileInfo(QString::fromStdString(path)).absoluteFilePath());
  TZelvoranMainForm form;
  if (!form.StartedUp()) return 1;
  form.show();
  QApplication::processEvents();
  const uint64_t residentBefore = ResidentKiB();

  QElapsedTimer clock;
  qint64 lastTick = 0, longestGap = 0, firstRows = -1;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const qint64 now = clock.elapsed();
    longestGap = std::max(longestGap, now - lastTick);
    lastTick = now;
  });
  clock.start();
  form.Open1Click();
  const qint64 openReturned = clock.elapsed();
  TZVDataAnalystForm* window = OnlyAnalysisWindow(form);
  if (window == nullptr) return 1;
  auto* grid = window->findChild<QTableView*>("DataStringGrid");
  FirstPaintWithRows firstPaint(grid, clock, &firstRows);
  lastTick = clock.elapsed();
  ticker.start(10);
  application.measuring = true;
  while (window->IsLoading()) QApplication::processEvents(QEventLoop::AllEvents, 10);
  application.measuring = false;
  const qint64 drained = clock.elapsed();
  ticker.stop();
  QApplication::processEvents();
  const uint64_t residentAfter = ResidentKiB();

  uint64_t frameBytes = 0;
  for (const ZV_CATPURE_DATA_PACKET* packet : window->Packets().Packets()) frameBytes += packet->Header.CapturedLength;
  const double packets = static_cast<double>(window->Packets().Packets().size());
  const double perPacket = (static_cast<double>(residentAfter - residentBefore) * 1024 - static_cast<double>(frameBytes)) / packets;
  std::printf("packets listed:            %.0f\n", packets);
  std::printf("open dialog returned:      %lld ms\n", static_cast<long long>(openReturned));
  std::printf("first rows shown after:    %lld ms\n", static_cast<long long>(firstRows));
  std::printf("queue drained after:       %lld ms\n", static_cast<long long>(drained));
  std::printf("longest event handled:     %lld ms (event %s)\n", static_cast<long long>(application.longest),
              qPrintable(application.longestEvent));
  std::printf("longest gap of a 10 ms timer: %lld ms\n", static_cast<long long>(longestGap));
  std::printf("frame bytes:               %llu\n", static_cast<unsigned long long>(frameBytes));
  std::printf("resident growth:           %llu KiB\n", static_cast<unsigned long long>(residentAfter - residentBefore));
  std::printf("beyond frames, per packet: %.1f bytes\n", perPacket);
  form.close();
  return 0;
}
