// Reading pcapng files with a block reader of our own: every section and every interface
// (each with its own link type, snapshot length, timestamp resolution and offset), and
// the enhanced, simple and obsolete packet blocks. Interfaces are numbered across the
// whole file in the order of their description blocks; each becomes one detached adapter
// block named after its if_description, else its if_name, else "<file name> interface N".
// Frames become packets of their interface's link type as in a pcap file
// (linked_frame_packet.h).
//
// The file is hostile input: every length is checked against the block that holds it and
// the block against the bytes the file has; a block structure that cannot be followed
// ends reading with a reason, keeping the packets read before it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/files/capture_file_reader.h"
#include "engine/files/linked_frame_packet.h"
#include "engine/io/file_reader.h"
#include "engine/packets/reusable_packet.h"

class PcapngFileReader : public CaptureFileReader {
 public:
  // PS_SUCCESS; PS_CANNOT_OPEN_DATA_FILE when the file cannot be opened; PS_FAILURE when
  // it does not start with a section header block (the reason is then in the report).
  int Open(const std::string& path);
  ZV_CATPURE_DATA_PACKET* Next() override;
  uint64_t BytesRead() const override { return file_.Position(); }
  uint64_t FileSize() const override { return file_.Size(); }

  struct Interface {
    DWORD linkType = 0;
    uint32_t snapLength = 0;
    uint64_t unitsPerSecond = 1000000;  // if_tsresol; microseconds by default
    int64_t offsetSeconds = 0;          // if_tsoffset
    std::string name;
    std::string description;
  };

 private:
  struct Block {
    uint32_t type = 0;
    std::vector<unsigned char> body;  // between the length and the trailing length
  };
  enum class BlockRead { Read, End, Broken };

  BlockRead ReadBlock(Block* block);
  bool StartSection(const std::vector<unsigned char>& body);
  void AddInterface(const std::vector<unsigned char>& body);
  // The packet of a packet block, or null with the block skipped (or reading stopped).
  ZV_CATPURE_DATA_PACKET* PacketOf(const Block& block);
  ZV_CATPURE_DATA_PACKET* Packet(uint32_t interface, uint64_t stamp, const unsigned char* data, size_t length);
  uint32_t Word32(const unsigned char* at) const;
  uint16_t Word16(const unsigned char* at) const;
  ZV_CATPURE_DATA_PACKET* StopEarly(const std::string& reason);

  BufferedFileReader file_;
  bool swapped_ = false;      // the section's byte order differs from ours
  size_t sectionBase_ = 0;    // file-wide number of the section's first interface
  std::vector<Interface> interfaces_;  // of the whole file
  InterfaceAdapters adapters_;
  ReusablePacket packet_;
  Block block_;
};
