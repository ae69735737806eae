// Reading capture files of every supported kind (capture data files, pcap and pcapng,
// told apart by their first bytes) one packet at a time, and loading them into lists.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/packets/packet_list.h"

enum class CaptureFileKind { Unknown, DataFile, Pcap, Pcapng };

// The kind of a file by its magic. Unknown also when it cannot be read.
CaptureFileKind DetectCaptureFileKind(const std::string& path);

// What a reader left out or could not read. All counts start at 0.
struct CaptureReadReport {
  uint64_t skippedUnknownAdapter = 0;   // data file records naming an adapter the table lacks
  uint64_t skippedInconsistent = 0;     // data file records whose two lengths disagree
  uint64_t skippedTooLong = 0;          // data file records with frames beyond kLargestStoredFrame
  uint64_t skippedUnknownInterface = 0; // pcapng packets naming an interface the section lacks
  bool stoppedEarly = false;            // the file ended inside a record, or its framing was lost
  std::string stopReason;               // why reading stopped early
};

class CaptureFileReader {
 public:
  virtual ~CaptureFileReader() = default;
  // The next packet, borrowed: valid until the next call or the reader's end, never to
  // be referenced or released (copy it with CopyPacket to keep it). Null at the end.
  // Its adapter block belongs to the reader; a copy takes its own reference.
  virtual ZV_CATPURE_DATA_PACKET* Next() = 0;
  // Bytes of the file consumed so far and in all (for progress displays).
  virtual uint64_t BytesRead() const = 0;
  virtual uint64_t FileSize() const = 0;
  const CaptureReadReport& Report() const { return report_; }

 protected:
  CaptureReadReport report_;
};

// The name that stands for standard input, as in tcpdump -r -.
inline constexpr const char* kStandardInputName = "-";

// Opens a capture file of any kind: PS_SUCCESS; PS_CANNOT_OPEN_DATA_FILE when it cannot be
// opened; PS_FAILURE when its kind is unknown or its header or adapter table is refused,
// with the reason in *refusal when given. Standard input ("-"), a pipe or a FIFO is read as
// a pcap or pcapng stream from the front, never opened in a way that waits for a writer;
// a directory is refused.
int OpenCaptureFile(const std::string& path, std::unique_ptr<CaptureFileReader>* reader,
                    std::string* refusal = nullptr);

// A packet of its own (reference count 1) with the same adapter, capture header and frame.
ZV_CATPURE_DATA_PACKET* CopyPacket(const ZV_CATPURE_DATA_PACKET* packet);

// Appends copies of the reader's remaining packets to the list: PS_SUCCESS, or
// PS_INSUFFICIENT_MEMORY when a copy fails (the packets copied so far stay). The reader's
// report is copied to *report when given.
int AppendRemainingPackets(CaptureFileReader& reader, PacketList& packets, CaptureReadReport* report);

// Appends every packet of a capture file of any kind to the list: the statuses of
// OpenCaptureFile; PS_INSUFFICIENT_MEMORY when a copy fails (the packets read so far stay).
// On a status other than PS_SUCCESS from opening, the list is unchanged.
int LoadCaptureFile(const std::string& path, PacketList& packets, CaptureReadReport* report = nullptr);
