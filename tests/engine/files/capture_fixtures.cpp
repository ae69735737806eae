/*
 * Lays out capture data files and pcapng files byte by byte, independently of the engine's writer,
 * so tests can compare against them or damage them; multi-byte fields go out little-endian through
 * the Put helpers. BuildDataFile writes the 64-byte header with zeroed counts, then the packet
 * records, then the adapter table, and patches the counts last because the table offset is known
 * only after the records. MakePacket hands PsCreatePacket a buffer in the layout a file record has
 * after its length and adapter index. The pcap helpers go through libpcap instead, so its writer
 * and reader act as an independent check.
 */
#include "tests/engine/files/capture_fixtures.h"

#include <pcap/pcap.h>

#include <cstring>
#include <stdexcept>

#include "engine/addressbook/address_book.h"
#include "engine/packets/packet.h"

namespace zv::test {

namespace {

// Little-endian: 0x1234 goes out as 34 12.
void Put16(Bytes& bytes, uint16_t value) {
  bytes.push_back(static_cast<uint8_t>(value));
  bytes.push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(Bytes& bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Low 32 bits first, so the whole value is little-endian.
void Put64(Bytes& bytes, uint64_t value) {
  Put32(bytes, static_cast<uint32_t>(value));
  Put32(bytes, static_cast<uint32_t>(value >> 32));
}

void PutRaw(Bytes& bytes, const void* data, size_t size) {
  const auto* raw = static_cast<const uint8_t*>(data);
  bytes.insert(bytes.end(), raw, raw + size);
}

// A 4-byte length, then the characters with no terminator: eth0 gives 04 00 00 00 followed by its
// four bytes.
void PutCounted(Bytes& bytes, const std::string& text) {
  Put32(bytes, static_cast<uint32_t>(text.size()));
  PutRaw(bytes, text.data(), text.size());
}

// An empty value writes no option at all. The length field holds the unpadded size, and the value
// is then padded to a 4-byte boundary, so a one-byte value takes 4 + 1 + 3 = 8 bytes. Padding by
// the whole buffer's size works because every option starts aligned.
void PutOption(Bytes& options, uint16_t code, const std::string& value) {
  if (value.empty()) return;
  Put16(options, code);
  Put16(options, static_cast<uint16_t>(value.size()));
  PutRaw(options, value.data(), value.size());
  while (options.size() % 4 != 0) options.push_back(0);
}

// The total length counts the type, both length fields and the body, and it is repeated after the
// body. The body must already be a multiple of 4 bytes, which each caller pads to.
void PutBlock(Bytes& file, uint32_t type, const Bytes& body) {
  uint32_t length = static_cast<uint32_t>(12 + body.size());
  Put32(file, type);
  Put32(file, length);
  PutRaw(file, body.data(), body.size());
  Put32(file, length);
}

}  // namespace

// Frame time, the two words, medium and frame size make a 24-byte header before the frame.
// Throwing when PsCreatePacket gives no packet turns a failed creation into a test error instead
// of a null in the list.
ZV_CATPURE_DATA_PACKET* MakePacket(ZV_ADAPTER_OPEN_BLOCK* adapter, const Bytes& frame, uint64_t fileTime, DWORD medium,
                                   DWORD word1, DWORD word2) {
  Bytes buffer;
  Put64(buffer, fileTime);
  Put32(buffer, word1);
  Put32(buffer, word2);
  Put32(buffer, medium);
  Put32(buffer, static_cast<uint32_t>(frame.size()));
  PutRaw(buffer, frame.data(), frame.size());
  ZV_CATPURE_DATA_PACKET* packet = PsCreatePacket(adapter, buffer.data(), buffer.size());
  if (packet == nullptr) throw std::runtime_error("PsCreatePacket failed");
  return packet;
}

// A MAC entry named Local Address; both BuildDataFile and the tests' adapters use it, so their
// entries match byte for byte.
ZV_NETWORK_ADDRESS LocalAddressEntry(const BYTE* address, DWORD flags, const std::string& description) {
  return MakeNetworkAddress(ZV_ADDRESS_MAC, flags, address, "Local Address", description);
}

RecordLayout Record(DWORD adapterIndex, Bytes frame, uint64_t fileTime, DWORD medium, DWORD word1, DWORD word2) {
  RecordLayout record;
  record.adapterIndex = adapterIndex;
  record.frame = std::move(frame);
  record.fileTime = fileTime;
  record.medium = medium;
  record.word1 = word1;
  record.word2 = word2;
  return record;
}

// The version is cut to 16 bits, so a negative version becomes its two's complement. The magic is
// copied with its terminator, 8 bytes, which puts the counts at offset 12; resizing to 64
// zero-fills the rest of the header.
Bytes BuildDataFile(const DataFileLayout& layout) {
  Bytes file;
  Put16(file, static_cast<uint16_t>(layout.version));
  Put16(file, layout.revision);
  PutRaw(file, "ZV_DATA", 8);
  size_t countsAt = file.size();
  file.resize(64, 0);
  for (const RecordLayout& record : layout.records) {
    // The default 28 counts the adapter index, time, two words, medium and captured length, which
    // is everything after the length field itself. An override can make the record inconsistent.
    Put32(file, record.recordLength.value_or(static_cast<DWORD>(28 + record.frame.size())));
    Put32(file, record.adapterIndex);
    Put64(file, record.fileTime);
    Put32(file, record.word1);
    Put32(file, record.word2);
    Put32(file, record.medium);
    Put32(file, record.capturedLength.value_or(static_cast<DWORD>(record.frame.size())));
    PutRaw(file, record.frame.data(), record.frame.size());
  }
  // The table starts right after the last record unless the layout overrides the stored offset.
  DWORD tableOffset = static_cast<DWORD>(file.size());
  for (const AdapterLayout& adapter : layout.adapters) {
    PutCounted(file, adapter.name);
    PutCounted(file, adapter.deviceName);
    Put32(file, adapter.medium);
    // The entries are rebuilt from the raw address bytes with flags 3 and 0 and the adapter's
    // name, and written as the structures' raw bytes.
    ZV_NETWORK_ADDRESS permanent = LocalAddressEntry(adapter.permanent, 3, adapter.name);
    ZV_NETWORK_ADDRESS current = LocalAddressEntry(adapter.current, 0, adapter.name);
    PutRaw(file, &permanent, sizeof permanent);
    PutRaw(file, &current, sizeof current);
  }
  Bytes counts;
  Put32(counts, layout.packetCount.value_or(static_cast<DWORD>(layout.records.size())));
  Put32(counts, layout.adapterCount.value_or(static_cast<DWORD>(layout.adapters.size())));
  Put32(counts, layout.tableOffset.value_or(tableOffset));
  // Patches the packet count, adapter count and table offset over the zeros at offset 12;
  // overrides let a test announce counts or an offset that the bytes do not bear out.
  std::memcpy(&file[countsAt], counts.data(), counts.size());
  return file;
}

// A dead handle with a 262144 snapshot length and the asked precision sets the file header. The
// fraction goes into tv_usec unchanged, so in a nanosecond file it is stored as nanoseconds.
void WritePcapWithLibpcap(const std::string& path, int linkType, bool nanoseconds, const std::vector<PcapFrame>& frames) {
  pcap_t* dead = pcap_open_dead_with_tstamp_precision(
      linkType, 262144, nanoseconds ? PCAP_TSTAMP_PRECISION_NANO : PCAP_TSTAMP_PRECISION_MICRO);
  pcap_dumper_t* dumper = pcap_dump_open(dead, path.c_str());
  if (dumper == nullptr) throw std::runtime_error(pcap_geterr(dead));
  for (const PcapFrame& frame : frames) {
    struct pcap_pkthdr header {};
    header.ts.tv_sec = frame.seconds;
    header.ts.tv_usec = static_cast<suseconds_t>(frame.fraction);
    header.caplen = static_cast<bpf_u_int32>(frame.data.size());
    // A wire length of 0 means the frame was captured whole.
    header.len = frame.wireLength != 0 ? frame.wireLength : header.caplen;
    pcap_dump(reinterpret_cast<u_char*>(dumper), &header, frame.data.data());
  }
  pcap_dump_close(dumper);
  pcap_close(dead);
}

// libpcap converts stored timestamps to the asked precision, so the fraction comes back in
// microseconds or nanoseconds whichever way the file was written.
std::vector<PcapFrame> ReadPcapWithLibpcap(const std::string& path, bool nanoseconds, int* linkType) {
  char error[PCAP_ERRBUF_SIZE];
  pcap_t* pcap = pcap_open_offline_with_tstamp_precision(
      path.c_str(), nanoseconds ? PCAP_TSTAMP_PRECISION_NANO : PCAP_TSTAMP_PRECISION_MICRO, error);
  if (pcap == nullptr) throw std::runtime_error(error);
  if (linkType != nullptr) *linkType = pcap_datalink(pcap);
  std::vector<PcapFrame> frames;
  struct pcap_pkthdr* header;
  const u_char* data;
  // pcap_next_ex returns 1 for each packet; any other result, the end of the file included, stops
  // the loop and returns the frames read so far.
  while (pcap_next_ex(pcap, &header, &data) == 1) {
    PcapFrame frame;
    frame.seconds = header->ts.tv_sec;
    frame.fraction = static_cast<uint32_t>(header->ts.tv_usec);
    frame.data.assign(data, data + header->caplen);
    frame.wireLength = header->len;
    frames.push_back(std::move(frame));
  }
  pcap_close(pcap);
  return frames;
}

// The section header holds the byte-order magic, version 1.0 and an all-ones section length, which
// pcapng reads as unspecified.
Bytes BuildPcapng(int linkType, const std::vector<PcapngInterfaceLayout>& interfaces,
                  const std::vector<PcapngPacketLayout>& packets) {
  Bytes file;
  Bytes section;
  Put32(section, 0x1A2B3C4D);
  Put16(section, 1);
  Put16(section, 0);
  Put64(section, ~uint64_t{0});
  PutBlock(file, 0x0A0D0D0A, section);
  for (const PcapngInterfaceLayout& interface : interfaces) {
    Bytes body;
    // An interface's own link type wins; -1 takes the file's.
    Put16(body, static_cast<uint16_t>(interface.linkType >= 0 ? interface.linkType : linkType));
    Put16(body, 0);
    Put32(body, interface.snapLength);
    Bytes options;
    PutOption(options, 2, interface.name);
    PutOption(options, 3, interface.description);
    if (interface.timestampResolution >= 0) {
      PutOption(options, 9, std::string(1, static_cast<char>(interface.timestampResolution)));
    }
    if (interface.timestampOffset != 0) {
      Bytes offset;
      Put64(offset, static_cast<uint64_t>(interface.timestampOffset));
      PutOption(options, 14, std::string(offset.begin(), offset.end()));
    }
    // The end-of-options marker is four zero bytes, written only when at least one option was.
    if (!options.empty()) Put32(options, 0);
    PutRaw(body, options.data(), options.size());
    PutBlock(file, 1, body);
  }
  // The stamp counts in the interface's resolution units: microseconds by default, so adding 1000
  // per packet means 1 ms. With an if_tsresol option, the same raw values are read in other units.
  uint64_t stamp = 1700000000000000ull;
  for (const PcapngPacketLayout& packet : packets) {
    Bytes body;
    Put32(body, packet.interface);
    // The 64-bit stamp goes out high word first, as the enhanced packet block lays it out.
    Put32(body, static_cast<uint32_t>(stamp >> 32));
    Put32(body, static_cast<uint32_t>(stamp));
    Put32(body, static_cast<uint32_t>(packet.data.size()));
    // Captured and original lengths are both the data size, so no frame appears truncated.
    Put32(body, static_cast<uint32_t>(packet.data.size()));
    PutRaw(body, packet.data.data(), packet.data.size());
    while (body.size() % 4 != 0) body.push_back(0);
    PutBlock(file, 6, body);
    stamp += 1000;
  }
  return file;
}

// The addresses are 02:00:00:00:00 followed by the given last byte. The type is written big-endian
// as on the wire, unlike the file fields, and payload byte i is i modulo 256.
Bytes EthernetFrame(uint8_t destinationLast, uint8_t sourceLast, uint16_t type, size_t payload) {
  Bytes frame = {0x02, 0, 0, 0, 0, destinationLast, 0x02, 0, 0, 0, 0, sourceLast,
                 static_cast<uint8_t>(type >> 8), static_cast<uint8_t>(type)};
  for (size_t i = 0; i < payload; ++i) frame.push_back(static_cast<uint8_t>(i));
  return frame;
}

}  // namespace zv::test
