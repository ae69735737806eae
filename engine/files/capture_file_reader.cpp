/*
 * Opens capture files of every supported kind and drains readers into packet lists. ReadMagic
 * opens a path without blocking. For a regular file it reads the first bytes; for a stream it
 * keeps the descriptor. KindOfMagic names the format from those bytes, and OpenCaptureFile builds
 * the matching reader, sending streams and standard input to the pcap reader's stream mode.
 * AppendRemainingPackets copies each packet that Next lends before asking for the next one.
 */
#include "engine/files/capture_file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/files/capture_data_format.h"
#include "engine/files/capture_data_reader.h"
#include "engine/files/pcap_file_reader.h"
#include "engine/files/pcapng_file_reader.h"

namespace {

// Twelve bytes cover a capture data header's 4 bytes of version and revision plus its 7 compared
// magic bytes, as well as the 4-byte magic word of the other kinds.
constexpr size_t kMagicBytes = 12;
constexpr uint32_t kPcapMagics[] = {0xA1B2C3D4, 0xA1B23C4D, 0xA1B2CD34};
constexpr uint32_t kPcapngMagic = 0x0A0D0D0A;

enum class MagicRead { Read, CannotOpen, Directory, Stream };

// Reads the first bytes of a regular file. Anything else is opened without waiting (a
// FIFO without a writer would block the open) and not read: a stream is handed whole to
// the reader, *streamFd then holding the open descriptor.
MagicRead ReadMagic(const std::string& path, unsigned char (&bytes)[kMagicBytes], size_t* count, int* streamFd) {
  *count = 0;
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return MagicRead::CannotOpen;
  struct stat info;
  // A failed fstat is reported as a directory too, with errno set to EISDIR.
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    ::close(fd);
    errno = EISDIR;
    return MagicRead::Directory;
  }
  if (!S_ISREG(info.st_mode)) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);  // a stream's reads wait for data
    *streamFd = fd;
    return MagicRead::Stream;
  }
  ssize_t got = ::read(fd, bytes, sizeof bytes);
  ::close(fd);
  *count = got > 0 ? static_cast<size_t>(got) : 0;
  return MagicRead::Read;
}

// A pipe, FIFO or standard input ("-"): read once from the front by libpcap.
int OpenCaptureStream(int fd, const std::string& path, std::unique_ptr<CaptureFileReader>* reader,
                      std::string* refusal) {
  auto pcap = std::make_unique<PcapFileReader>();
  int status = pcap->OpenStream(fd, path == kStandardInputName ? "stdin" : path);
  if (status == PS_SUCCESS) {
    *reader = std::move(pcap);
  } else if (refusal != nullptr) {
    *refusal = pcap->Report().stopReason + " (a stream is read as pcap or pcapng; a capture data file must be a regular file)";
  }
  return status;
}

CaptureFileKind KindOfMagic(const unsigned char* bytes, size_t count) {
  // The capture data magic follows version and revision, so at least 11 bytes are needed; it is
  // tried before the 4-byte magic words.
  if (count >= 4 + kDataFileMagicCompared && std::memcmp(bytes + 4, kDataFileMagic, kDataFileMagicCompared) == 0) {
    return CaptureFileKind::DataFile;
  }
  if (count < 4) return CaptureFileKind::Unknown;
  uint32_t word;
  // The word is read in host byte order, so each pcap magic is also tried byte-swapped; the pcapng
  // word is the same either way.
  std::memcpy(&word, bytes, sizeof word);
  if (word == kPcapngMagic) return CaptureFileKind::Pcapng;
  for (uint32_t magic : kPcapMagics) {
    if (word == magic || word == __builtin_bswap32(magic)) return CaptureFileKind::Pcap;
  }
  return CaptureFileKind::Unknown;
}

}  // namespace

CaptureFileKind DetectCaptureFileKind(const std::string& path) {
  unsigned char bytes[kMagicBytes];
  size_t count = 0;
  int streamFd = -1;
  MagicRead read = ReadMagic(path, bytes, &count, &streamFd);
  // ReadMagic leaves a stream's descriptor open, so it is closed here, and a stream counts as
  // Unknown.
  if (streamFd >= 0) ::close(streamFd);
  return read == MagicRead::Read ? KindOfMagic(bytes, count) : CaptureFileKind::Unknown;
}

int OpenCaptureFile(const std::string& path, std::unique_ptr<CaptureFileReader>* reader, std::string* refusal) {
  reader->reset();
  // The stream reader is given a duplicate of standard input's descriptor, not STDIN_FILENO
  // itself.
  if (path == kStandardInputName) return OpenCaptureStream(::dup(STDIN_FILENO), path, reader, refusal);
  unsigned char bytes[kMagicBytes];
  size_t count = 0;
  int streamFd = -1;
  MagicRead read = ReadMagic(path, bytes, &count, &streamFd);
  if (read == MagicRead::CannotOpen) return PS_CANNOT_OPEN_DATA_FILE;
  if (read == MagicRead::Stream) return OpenCaptureStream(streamFd, path, reader, refusal);
  if (read == MagicRead::Directory) {
    if (refusal != nullptr) *refusal = "is a directory";
    return PS_FAILURE;
  }
  CaptureFileKind kind = KindOfMagic(bytes, count);
  std::unique_ptr<CaptureFileReader> opened;
  int status = PS_FAILURE;
  if (kind == CaptureFileKind::DataFile) {
    auto dataFile = std::make_unique<CaptureDataReader>();
    status = dataFile->Open(path);
    opened = std::move(dataFile);
  } else if (kind == CaptureFileKind::Pcap) {
    auto pcap = std::make_unique<PcapFileReader>();
    status = pcap->Open(path);
    opened = std::move(pcap);
  } else if (kind == CaptureFileKind::Pcapng) {
    auto pcapng = std::make_unique<PcapngFileReader>();
    status = pcapng->Open(path);
    opened = std::move(pcapng);
  }
  // An Unknown kind builds no reader, so status stays PS_FAILURE and the null opened selects the
  // generic refusal text.
  if (status == PS_SUCCESS) {
    *reader = std::move(opened);
  } else if (refusal != nullptr) {
    *refusal = opened != nullptr ? opened->Report().stopReason : "not a capture data, pcap or pcapng file";
  }
  return status;
}

ZV_CATPURE_DATA_PACKET* CopyPacket(const ZV_CATPURE_DATA_PACKET* packet) {
  return PsCreatePacket(packet->Adapter, reinterpret_cast<const BYTE*>(&packet->Header), PacketRecordSize(packet));
}

int AppendRemainingPackets(CaptureFileReader& reader, PacketList& packets, CaptureReadReport* report) {
  int status = PS_SUCCESS;
  while (ZV_CATPURE_DATA_PACKET* packet = reader.Next()) {
    ZV_CATPURE_DATA_PACKET* copy = CopyPacket(packet);
    if (copy == nullptr) {
      status = PS_INSUFFICIENT_MEMORY;
      break;
    }
    packets.push_back(copy);
  }
  // The report is copied whether reading reached the end or stopped on a failed copy.
  if (report != nullptr) *report = reader.Report();
  return status;
}

int LoadCaptureFile(const std::string& path, PacketList& packets, CaptureReadReport* report) {
  std::unique_ptr<CaptureFileReader> reader;
  int status = OpenCaptureFile(path, &reader);
  // No refusal text is requested here, and *report is left untouched when opening fails; only the
  // status tells the caller.
  if (status != PS_SUCCESS) return status;
  return AppendRemainingPackets(*reader, packets, report);
}
