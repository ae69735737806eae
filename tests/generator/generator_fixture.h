// The program started over the emulated driver (frames sent are appended to a pcap in the
// scratch directory), with helpers to work the packet generator window as a user does.
#pragma once

#include <QStringList>
#include <cstdint>
#include <string>
#include <vector>

#include "generator/packet_generator_form.h"
#include "tests/app/main_window_fixture.h"

class QTreeWidget;

namespace zv::test {

class GeneratorWindowTest : public MainWindowTest {
 protected:
  GeneratorWindowTest();
  ~GeneratorWindowTest() override;

  // "Tools" / "Packet Generator".
  TPacketGeneratorForm* OpenGenerator();
  // Composes a frame in the editor (the first adapter of the box, the description typed,
  // the size set in the size dialog and the bytes typed in hex) and presses OK.
  void AddFrameInEditor(const std::string& description, const std::vector<uint8_t>& bytes);
  // Presses a tool button of the generator window.
  void PressGeneratorButton(const char* name);
  // Selects exactly these rows of the list.
  void SelectRows(std::vector<int> rows);
  // The three texts of a row.
  QStringList RowTexts(int row);
  // Every frame the emulated driver has sent so far, in order.
  std::vector<std::vector<uint8_t>> SentFrames();

  QTreeWidget* List();

  TPacketGeneratorForm* generator_ = nullptr;
  std::string sentFile_;
};

// A frame of `length` bytes between the emulated adapters: Ethernet header, then
// bytes counting up from `seed`.
std::vector<uint8_t> GeneratedFrame(uint8_t seed, size_t length = 60);
// The bytes as the hex editor takes them typed: two digits each.
std::string TypedHex(const std::vector<uint8_t>& bytes);

}  // namespace zv::test
