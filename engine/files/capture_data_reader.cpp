/*
 * Reads a capture data file one packet at a time. Open checks the header's magic and version and
 * loads the whole adapter table from the offset the header gives. It then bounds the packet region
 * by that offset and seeks back to the first record, after which Next walks the records in order.
 * Each table slot holds one reference, either to a matching open adapter or to a block built from
 * the record, and the destructor releases it.
 */
#include "engine/files/capture_data_reader.h"

#include <strings.h>

#include <cstring>

#include "engine/capture/open_adapters.h"
#include "engine/packets/adapter_block.h"

namespace {

bool MagicAccepted(const ZV_DATA_FILE_HEADER& header) {
  // Only kDataFileMagicCompared bytes are compared, so the magic's last byte is not checked.
  return std::memcmp(header.Magic, kDataFileMagic, kDataFileMagicCompared) == 0;
}

bool VersionAccepted(const ZV_DATA_FILE_HEADER& header) {
  return header.Version == kDataFileVersion && header.Revision <= kDataFileRevision;
}

// An address entry from a file: its texts always end inside their fields.
void TerminateTexts(ZV_NETWORK_ADDRESS& entry) {
  entry.Name[sizeof entry.Name - 1] = '\0';
  entry.AddressDescription[sizeof entry.AddressDescription - 1] = '\0';
}

ZV_ADAPTER_OPEN_BLOCK* FindOpenAdapter(const std::string& deviceName) {
  for (ZV_ADAPTER_OPEN_BLOCK* adapter : OpenAdapters()) {
    if (strcasecmp(adapter->DeviceName.c_str(), deviceName.c_str()) == 0) return adapter;
  }
  return nullptr;
}

}  // namespace

CaptureDataReader::~CaptureDataReader() {
  for (ZV_ADAPTER_OPEN_BLOCK* slot : slots_) ReleaseAdapterBlock(slot);
}

int CaptureDataReader::Open(const std::string& path) {
  BufferedFileReader::OpenResult opened = file_.Open(path);
  if (opened == BufferedFileReader::OpenResult::CannotOpen) return PS_CANNOT_OPEN_DATA_FILE;
  if (opened != BufferedFileReader::OpenResult::Opened) return Refuse("not a regular file");
  ZV_DATA_FILE_HEADER header;
  if (!file_.Read(&header, sizeof header)) return Refuse("the file is shorter than a capture data file header");
  if (!MagicAccepted(header)) return Refuse("not a capture data file");
  if (!VersionAccepted(header)) return Refuse("the capture data file's version or revision is not supported");
  if (!ReadAdapterTable(header)) return Refuse("the adapter table holds fewer records than announced");
  uint64_t tableOffset = header.AdapterTableOffset;
  // A table offset inside the header or past the file's end is ignored; the packet records then
  // run to the end of the file.
  packetRegionEnd_ = tableOffset >= sizeof header && tableOffset <= file_.Size() ? tableOffset : file_.Size();
  packetsLeft_ = header.PacketCount;
  file_.Seek(sizeof header);
  return PS_SUCCESS;
}

int CaptureDataReader::Refuse(const char* reason) {
  report_.stopReason = reason;
  return PS_FAILURE;
}

bool CaptureDataReader::ReadAdapterTable(const ZV_DATA_FILE_HEADER& header) {
  if (header.AdapterCount == 0) return true;
  if (!file_.Seek(header.AdapterTableOffset)) return false;
  // Each record is at least kSmallestAdapterRecord bytes, so a count that cannot fit in the bytes
  // left is refused before reserve sizes anything by it.
  if (header.AdapterCount > file_.Remaining() / kSmallestAdapterRecord) return false;
  slots_.reserve(header.AdapterCount);
  for (DWORD i = 0; i < header.AdapterCount; ++i) {
    ZV_ADAPTER_OPEN_BLOCK* loaded = ReadAdapterRecord();
    if (loaded == nullptr) return false;
    ZV_ADAPTER_OPEN_BLOCK* live = FindOpenAdapter(loaded->DeviceName);
    // The live adapter gains a reference and the loaded block is released, so each slot still owns
    // exactly one reference.
    if (live != nullptr) {
      ReferenceAdapterBlock(live);
      ReleaseAdapterBlock(loaded);
      loaded = live;
    }
    slots_.push_back(loaded);
  }
  return true;
}

// A detached block from the next adapter record; null when the file ends inside it.
ZV_ADAPTER_OPEN_BLOCK* CaptureDataReader::ReadAdapterRecord() {
  std::string name;
  std::string deviceName;
  if (!ReadName(&name) || !ReadName(&deviceName)) return nullptr;
  DWORD medium = 0;
  ZV_NETWORK_ADDRESS permanent;
  ZV_NETWORK_ADDRESS current;
  if (!file_.Read(&medium, sizeof medium) || !file_.Read(&permanent, sizeof permanent) ||
      !file_.Read(&current, sizeof current)) {
    return nullptr;
  }
  ZV_ADAPTER_OPEN_BLOCK* block = CreateAdapterBlock(name, deviceName);
  block->Medium = medium;
  block->PermanentAddress = permanent;
  block->CurrentAddress = current;
  TerminateTexts(block->PermanentAddress);
  TerminateTexts(block->CurrentAddress);
  return block;
}

// A counted string; like the text it becomes in memory, it ends at its first zero byte.
bool CaptureDataReader::ReadName(std::string* name) {
  DWORD length = 0;
  // The length is checked against the bytes left before resize, so a damaged length cannot demand
  // a huge allocation.
  if (!file_.Read(&length, sizeof length) || length > file_.Remaining()) return false;
  name->resize(length);
  if (!file_.Read(name->data(), length)) return false;
  // A name is cut at its first zero byte: length 6 holding four letters and two zeros gives a
  // four-letter name.
  name->resize(strnlen(name->c_str(), length));
  return true;
}

ZV_CATPURE_DATA_PACKET* CaptureDataReader::StopEarly(const char* reason) {
  report_.stoppedEarly = true;
  report_.stopReason = reason;
  packetsLeft_ = 0;
  return nullptr;
}

ZV_CATPURE_DATA_PACKET* CaptureDataReader::Next() {
  while (packetsLeft_ > 0) {
    uint64_t left = packetRegionEnd_ > file_.Position() ? packetRegionEnd_ - file_.Position() : 0;
    ZV_DATA_RECORD_HEAD head;
    if (left == 0) return StopEarly("the file holds fewer packet records than its header announces");
    // Only RecordLength and AdapterIndex are read first, so RecordLength can be checked before the
    // capture header is read.
    if (left < sizeof head.RecordLength + sizeof head.AdapterIndex || !file_.Read(&head, 8)) {
      return StopEarly("the file ends inside a packet record");
    }
    left -= 8;
    if (head.RecordLength < kRecordLengthOverhead) return StopEarly("a packet record is shorter than its own header");
    // rest is the capture header plus the frame: RecordLength 88 gives rest 84, that is, 24 header
    // bytes and a 60-byte frame.
    uint64_t rest = head.RecordLength - sizeof head.AdapterIndex;
    if (rest > left || !file_.Read(&head.Header, sizeof head.Header)) {
      return StopEarly("a packet record runs past the end of the packet records");
    }
    // An announced packet is used up before the checks below, so skipped records also count toward
    // the header's PacketCount.
    --packetsLeft_;
    DWORD frameLength = head.RecordLength - kRecordLengthOverhead;
    if (head.Header.CapturedLength != frameLength) {
      ++report_.skippedInconsistent;
      // Skipping by the record length keeps the position at the next record's start, even though
      // the two lengths disagree.
      file_.Skip(frameLength);
      continue;
    }
    if (frameLength > kLargestStoredFrame) {
      ++report_.skippedTooLong;
      file_.Skip(frameLength);
      continue;
    }
    if (head.AdapterIndex >= slots_.size()) {
      ++report_.skippedUnknownAdapter;
      file_.Skip(frameLength);
      continue;
    }
    ZV_CATPURE_DATA_PACKET* packet = packet_.Prepare(slots_[head.AdapterIndex], frameLength);
    if (packet == nullptr) return StopEarly("out of memory");
    packet->Header = head.Header;
    if (!file_.Read(packet->Frame, frameLength)) return StopEarly("the file could not be read");
    return packet;
  }
  return nullptr;
}
