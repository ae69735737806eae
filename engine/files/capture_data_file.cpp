/*
 * Saves packet lists as capture data files and loads them back. CaptureDataWriter first writes a
 * header with zero counts. It then appends one record per packet, collecting each distinct adapter
 * pointer as it goes. At Finish it appends the adapter table and rewrites the header at offset 0
 * with the real counts and table offset. failed_ latches the first error, so later Adds refuse and
 * Finish abandons the file. Loading hands the work to CaptureDataReader and
 * AppendRemainingPackets.
 */
#include "engine/files/capture_data_file.h"

#include <cstring>
#include <limits>

#include "engine/files/capture_data_format.h"
#include "engine/files/capture_data_reader.h"
#include "engine/packets/adapter_block.h"

namespace {

// Counts and offsets are stored as DWORDs, so this is the largest value the header or a record can
// hold.
constexpr uint64_t kLargestOffset = std::numeric_limits<DWORD>::max();

ZV_DATA_FILE_HEADER MakeHeader(DWORD packetCount, DWORD adapterCount, DWORD adapterTableOffset) {
  ZV_DATA_FILE_HEADER header;
  std::memset(&header, 0, sizeof header);
  header.Version = kDataFileVersion;
  header.Revision = kDataFileRevision;
  std::memcpy(header.Magic, kDataFileMagic, sizeof header.Magic);
  header.PacketCount = packetCount;
  header.AdapterCount = adapterCount;
  header.AdapterTableOffset = adapterTableOffset;
  return header;
}

bool WriteName(AtomicFileWriter& file, const std::string& name) {
  DWORD length = static_cast<DWORD>(name.size());
  // The size is checked before anything is written, so a name too long for its 32-bit length
  // prefix writes nothing.
  return name.size() <= kLargestOffset && file.Write(&length, sizeof length) && file.Write(name.data(), name.size());
}

}  // namespace

CaptureDataWriter::~CaptureDataWriter() {
  for (ZV_ADAPTER_OPEN_BLOCK* adapter : adapters_) {
    if (adapter != nullptr) ReleaseAdapterBlock(adapter);
  }
}

int CaptureDataWriter::Open(const std::string& path, WriteMode mode) {
  mode_ = mode;
  if (!file_.Open(path, mode)) return PS_CANNOT_CREATE_FILE;
  ZV_DATA_FILE_HEADER header = MakeHeader(0, 0, 0);
  // The placeholder reserves the header's 64 bytes; a failed write is reported by the next Add or
  // by Finish, not here.
  failed_ = !file_.Write(&header, sizeof header);
  return PS_SUCCESS;
}

// The adapter's table position by identity, searched from the front (the last one found
// is tried first: packets of one adapter tend to come in runs).
DWORD CaptureDataWriter::AdapterIndex(ZV_ADAPTER_OPEN_BLOCK* adapter) {
  if (lastAdapterIndex_ < adapters_.size() && adapters_[lastAdapterIndex_] == adapter) {
    return static_cast<DWORD>(lastAdapterIndex_);
  }
  size_t index = 0;
  while (index < adapters_.size() && adapters_[index] != adapter) ++index;
  // A new adapter gains one reference, released in the destructor; a null adapter gets its own
  // slot and is later written as the empty record.
  if (index == adapters_.size()) {
    if (adapter != nullptr) ReferenceAdapterBlock(adapter);
    adapters_.push_back(adapter);
  }
  lastAdapterIndex_ = index;
  return static_cast<DWORD>(index);
}

int CaptureDataWriter::Add(const ZV_CATPURE_DATA_PACKET* packet) {
  if (failed_) return PS_FAILURE;
  uint64_t frameLength = packet->Header.CapturedLength;
  uint64_t recordSize = sizeof(ZV_DATA_RECORD_HEAD) + frameLength;
  // Checked before writing so that the record's end, which later becomes the table offset, still
  // fits in a DWORD.
  if (packetCount_ >= kLargestOffset || file_.Position() + recordSize > kLargestOffset) {
    failed_ = true;
    return PS_FAILURE;
  }
  ZV_DATA_RECORD_HEAD head;
  // A 60-byte frame, for example, gives RecordLength 28 + 60 = 88.
  head.RecordLength = static_cast<DWORD>(kRecordLengthOverhead + frameLength);
  head.AdapterIndex = AdapterIndex(packet->Adapter);
  head.Header = packet->Header;
  failed_ = !file_.Write(&head, sizeof head) || !file_.Write(packet->Frame, frameLength);
  ++packetCount_;
  return failed_ ? PS_FAILURE : PS_SUCCESS;
}

bool CaptureDataWriter::WriteAdapterTable() {
  for (const ZV_ADAPTER_OPEN_BLOCK* adapter : adapters_) {
    static const ZV_ADAPTER_OPEN_BLOCK kNoAdapter;
    const ZV_ADAPTER_OPEN_BLOCK& record = adapter != nullptr ? *adapter : kNoAdapter;
    if (!WriteName(file_, record.Description) || !WriteName(file_, record.DeviceName) ||
        !file_.Write(&record.Medium, sizeof record.Medium) ||
        !file_.Write(&record.PermanentAddress, sizeof record.PermanentAddress) ||
        !file_.Write(&record.CurrentAddress, sizeof record.CurrentAddress)) {
      return false;
    }
  }
  return true;
}

int CaptureDataWriter::Finish() {
  // A replacing write with no packet discards the temporary file, leaving any old target
  // untouched.
  if (packetCount_ == 0 && mode_ == WriteMode::Replace) {
    file_.Abandon();
    return failed_ ? PS_FAILURE : PS_SUCCESS;
  }
  uint64_t tableOffset = file_.Position();
  ZV_DATA_FILE_HEADER header = MakeHeader(static_cast<DWORD>(packetCount_), static_cast<DWORD>(adapters_.size()),
                                          static_cast<DWORD>(tableOffset));
  // Short-circuiting writes the header only after the table, and commits only when every earlier
  // write succeeded.
  bool written = !failed_ && WriteAdapterTable() && file_.WriteAt(0, &header, sizeof header) && file_.Commit();
  if (!written) file_.Abandon();
  failed_ = !written;
  return written ? PS_SUCCESS : PS_FAILURE;
}

int SaveCaptureData(const std::string& path, const PacketList& packets) {
  if (packets.empty()) return PS_SUCCESS;
  CaptureDataWriter writer;
  int status = writer.Open(path);
  if (status != PS_SUCCESS) return status;
  for (const ZV_CATPURE_DATA_PACKET* packet : packets) {
    if (writer.Add(packet) != PS_SUCCESS) break;
  }
  return writer.Finish();
}

int LoadCaptureData(const std::string& path, PacketList& packets, CaptureReadReport* report) {
  CaptureDataReader reader;
  int status = reader.Open(path);
  if (status != PS_SUCCESS) {
    if (report != nullptr) *report = reader.Report();
    return status;
  }
  return AppendRemainingPackets(reader, packets, report);
}
