// Reading capture data files (".zvd") one packet at a time.
//
// The header and the whole adapter table are read when the file is opened; a file they
// do not satisfy is refused before any packet is handed out. Packet records are then read
// in order, each checked against the bytes that remain before the adapter table:
// - a record naming an adapter the table does not have is skipped;
// - a record whose frame is longer than kLargestStoredFrame (256 KiB) is skipped;
// - a record whose captured length disagrees with its record length is skipped (the record
//   length still says where the next record starts);
// - a record length too small for the record's own header, or a record that runs past the
//   packet records, ends reading (the framing can no longer be trusted); the packets read
//   until then stay valid;
// - a header announcing more records than the file holds ends reading at the last one.
// No count or length from the file sizes an allocation before it has been checked against
// the file's size.
#pragma once

#include <string>
#include <vector>

#include "engine/files/capture_data_format.h"
#include "engine/files/capture_file_reader.h"
#include "engine/io/file_reader.h"
#include "engine/packets/reusable_packet.h"

class CaptureDataReader : public CaptureFileReader {
 public:
  CaptureDataReader() = default;
  ~CaptureDataReader() override;

  // PS_SUCCESS; PS_CANNOT_OPEN_DATA_FILE when the file cannot be opened; PS_FAILURE when the
  // header is refused (short, wrong magic, version not 1, revision above 5) or the adapter table
  // holds fewer records than announced.
  int Open(const std::string& path);
  ZV_CATPURE_DATA_PACKET* Next() override;
  uint64_t BytesRead() const override { return file_.Position(); }
  uint64_t FileSize() const override { return file_.Size(); }

 private:
  int Refuse(const char* reason);
  bool ReadAdapterTable(const ZV_DATA_FILE_HEADER& header);
  ZV_ADAPTER_OPEN_BLOCK* ReadAdapterRecord();
  bool ReadName(std::string* name);
  ZV_CATPURE_DATA_PACKET* StopEarly(const char* reason);

  BufferedFileReader file_;
  // The adapter of each table position: an open adapter of the engine with the same device
  // name (any letter case), else a detached block made from the record; one reference each.
  std::vector<ZV_ADAPTER_OPEN_BLOCK*> slots_;
  uint64_t packetsLeft_ = 0;
  uint64_t packetRegionEnd_ = 0;
  ReusablePacket packet_;
};
