// Capture data files (".zvd"): saving a packet list with the adapters its packets came
// from, and loading such a file into a packet list. Layout in capture_data_format.h.
#pragma once

#include <string>
#include <vector>

#include "engine/files/capture_file_reader.h"
#include "engine/io/atomic_file.h"
#include "engine/packets/packet_list.h"

// Writes packets one at a time; the file appears, whole, only when Finish succeeds.
// Adapters get table positions by identity in order of first use; packets without an
// adapter share one record with empty names and zero addresses.
class CaptureDataWriter {
 public:
  CaptureDataWriter() = default;
  ~CaptureDataWriter();
  CaptureDataWriter(const CaptureDataWriter&) = delete;
  CaptureDataWriter& operator=(const CaptureDataWriter&) = delete;

  // PS_SUCCESS, or PS_CANNOT_CREATE_FILE when the file cannot be created. Written in place
  // (a live capture), the file holds a header announcing no packet until Finish.
  int Open(const std::string& path, WriteMode mode = WriteMode::Replace);
  // Hands the records added so far to the file now.
  int Flush() { return file_.Flush() ? PS_SUCCESS : PS_FAILURE; }
  // PS_SUCCESS, or PS_FAILURE once a write failed or the file would exceed what its 32-bit
  // counts and offsets can describe.
  int Add(const ZV_CATPURE_DATA_PACKET* packet);
  // Writes the adapter table and the header and puts the file in place: PS_SUCCESS or
  // PS_FAILURE (the target is then left as it was). With no packet added, a replacing write
  // creates nothing and returns PS_SUCCESS; a file written in place is finished as a
  // capture data file of no packet.
  int Finish();

 private:
  DWORD AdapterIndex(ZV_ADAPTER_OPEN_BLOCK* adapter);
  bool WriteAdapterTable();

  AtomicFileWriter file_;
  std::vector<ZV_ADAPTER_OPEN_BLOCK*> adapters_;  // one reference each (null entries allowed)
  size_t lastAdapterIndex_ = 0;
  uint64_t packetCount_ = 0;
  WriteMode mode_ = WriteMode::Replace;
  bool failed_ = false;
};

// Writes the whole list to path, replacing an existing file: PS_SUCCESS (also for an empty
// list, which creates no file), PS_CANNOT_CREATE_FILE when the file cannot be created,
// PS_FAILURE when writing fails afterwards (the previous file, if any, stays as it was).
int SaveCaptureData(const std::string& path, const PacketList& packets);

// Appends the packets of a capture data file to the list: PS_SUCCESS; PS_CANNOT_OPEN_DATA_FILE
// when it cannot be opened; PS_FAILURE when its header is refused or its adapter table
// is incomplete (the list is then unchanged). What damaged packet records do is told in
// capture_data_reader.h; the report says what was skipped.
int LoadCaptureData(const std::string& path, PacketList& packets, CaptureReadReport* report = nullptr);
