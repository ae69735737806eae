// Which interface each packet of a pcapng file came from, and the interfaces' names.
// libpcap reads the packets but tells neither; this walks the same file's blocks beside
// it, one packet block per packet libpcap returns, in file order. Interfaces are numbered
// across the whole file in the order of their description blocks (each section starts its
// own numbering, which is offset by the interfaces of earlier sections).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/io/file_reader.h"

struct PcapngInterface {
  std::string name;         // if_name option; empty when absent
  std::string description;  // if_description option; empty when absent
};

class PcapngInterfaceWalker {
 public:
  static constexpr long kLost = -1;

  bool Open(const std::string& path);
  // The file-wide interface number of the next packet block; kLost once the block
  // structure cannot be followed (then for every later call).
  long NextPacketInterface();
  const std::vector<PcapngInterface>& Interfaces() const { return interfaces_; }

 private:
  bool ReadWord32(uint32_t* value);
  bool ReadSectionHeader(uint64_t blockLength);
  bool ReadInterfaceDescription(uint64_t bodyLength);
  long Lost();

  BufferedFileReader file_;
  std::vector<PcapngInterface> interfaces_;
  bool swapped_ = false;  // the section's byte order differs from ours
  size_t sectionBase_ = 0;
  bool lost_ = false;
};
