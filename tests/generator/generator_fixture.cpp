/*
 * Implements the generator fixture. The constructor directs the emulated driver to append every
 * sent frame to a scratch pcap file. The helpers drive the generator window the way a user would,
 * through its menu item, modal editor and size dialogs, tool buttons and list, and SentFrames
 * reads the pcap back to show what left. OpenGenerator must run before List, SelectRows, RowTexts
 * or PressGeneratorButton, since they all search inside generator_. Teardown destroys the main
 * form, drains pending events and only then releases the send-frame list.
 */
#include "tests/generator/generator_fixture.h"

#include <pcap/pcap.h>

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "engine/capture/send_frames.h"
#include "tests/support/test_files.h"
#include "widgets/hex_editor.h"

namespace zv::test {

GeneratorWindowTest::GeneratorWindowTest() : sentFile_(ScratchPath("sent.pcap")) {
  // The emulated driver reads this setting line to learn where to append sent frames.
  driverSettings_ = "sent-frames " + sentFile_ + "\n";
}

GeneratorWindowTest::~GeneratorWindowTest() {
  form_.reset();
  // Events are processed after the form is destroyed and before the frame list is released, so
  // deferred deletions run while the frames still exist.
  ProcessEvents();
  ReleaseSendFrames();
}

TPacketGeneratorForm* GeneratorWindowTest::OpenGenerator() {
  Find<QAction>(form_.get(), "PktGenMenuItem")->trigger();
  ProcessEvents();
  generator_ = form_->PacketGeneratorWindow();
  EXPECT_NE(generator_, nullptr);
  return generator_;
}

void GeneratorWindowTest::AddFrameInEditor(const std::string& description, const std::vector<uint8_t>& bytes) {
  OnNextModalDialog("TDataFrameForm", [&](QWidget* editor) {
    QTest::keyClicks(Find<QLineEdit>(editor, "NameEdit"), QString::fromStdString(description));
    // Registered inside the editor's handler because the size dialog only opens from within the
    // editor.
    OnNextModalDialog("TDataSizeForm", [&](QWidget* sizeDialog) {
      Find<QSpinBox>(sizeDialog, "DataSizeEdit")->setValue(static_cast<int>(bytes.size()));
      QMetaObject::invokeMethod(sizeDialog, "accept");
    });
    // Sizing first makes the frame exactly bytes.size() long; typing then overwrites it from
    // offset 0.
    Find<QPushButton>(editor, "SizeBitBtn")->click();
    auto* hex = Find<THexEditor>(editor, "DataHexEditor");
    hex->setCursorPosition(0);
    QTest::keyClicks(hex, QString::fromStdString(TypedHex(bytes)));
    Find<QPushButton>(editor, "OkBitBtn")->click();
  });
  // The editor handler is already queued when this button opens the editor.
  PressGeneratorButton("AddFrameButton");
}

void GeneratorWindowTest::PressGeneratorButton(const char* name) {
  auto* button = Find<QToolButton>(generator_, name);
  // A failed ASSERT only leaves this helper, not the calling test.
  ASSERT_TRUE(button->isEnabled()) << name;
  QTest::mouseClick(button, Qt::LeftButton);
  ProcessEvents();
}

void GeneratorWindowTest::SelectRows(std::vector<int> rows) {
  List()->clearSelection();
  for (int row : rows) List()->topLevelItem(row)->setSelected(true);
}

QStringList GeneratorWindowTest::RowTexts(int row) {
  QTreeWidgetItem* item = List()->topLevelItem(row);
  // A missing row yields an empty list, so comparisons fail instead of crashing.
  if (item == nullptr) return {};
  return {item->text(0), item->text(1), item->text(2)};
}

std::vector<std::vector<uint8_t>> GeneratorWindowTest::SentFrames() {
  std::vector<std::vector<uint8_t>> frames;
  // No file yet means nothing has been sent.
  if (!FileExists(sentFile_)) return frames;
  char error[PCAP_ERRBUF_SIZE];
  pcap_t* file = pcap_open_offline(sentFile_.c_str(), error);
  EXPECT_NE(file, nullptr) << error;
  if (file == nullptr) return frames;
  pcap_pkthdr* header = nullptr;
  const u_char* data = nullptr;
  while (pcap_next_ex(file, &header, &data) == 1) frames.emplace_back(data, data + header->caplen);
  pcap_close(file);
  return frames;
}

QTreeWidget* GeneratorWindowTest::List() { return Find<QTreeWidget>(generator_, "PacketListView"); }

std::vector<uint8_t> GeneratedFrame(uint8_t seed, size_t length) {
  // Two MAC addresses and EtherType 0x88b5. Each later byte at index i is seed + i, wrapping
  // modulo 256, so seed 1 starts at 15.
  std::vector<uint8_t> frame = {0x02, 0x5a, 0x56, 0, 0, 2, 0x02, 0x5a, 0x56, 0, 0, 1, 0x88, 0xb5};
  while (frame.size() < length) frame.push_back(static_cast<uint8_t>(seed + frame.size()));
  return frame;
}

std::string TypedHex(const std::vector<uint8_t>& bytes) {
  std::string text;
  char pair[3];
  for (uint8_t byte : bytes) {
    // Two lowercase digits per byte; 0x0a gives "0a".
    std::snprintf(pair, sizeof pair, "%02x", byte);
    text += pair;
  }
  return text;
}

}  // namespace zv::test
