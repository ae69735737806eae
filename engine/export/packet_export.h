// Text and CSV export of packet lists. Every packet is summarised afresh; a packet whose
// summary fails is written with "Unknown" texts, as the packet list shows it, so every
// packet is there. Packets are numbered from 0 by their place in the list.
// Both files are written to a temporary file and renamed over the target.
#pragma once

#include <string>
#include <string_view>

#include "engine/io/buffered_text_file.h"
#include "engine/packets/packet_list.h"

extern const char kPacketCsvHeaderLine[];

// The packet's summary, or "Unknown" in its four texts (as the packet list shows a packet
// that cannot be summarised); false in that case.
bool SummariseOrUnknown(ZV_CATPURE_DATA_PACKET* packet, ZV_PACKET_SUMMARY& summary);
// The text block of one packet: the header lines, the field tree (3 spaces per depth)
// and the hex dump with its leading blank line. False when the packet cannot be
// summarised: its block then says "Unknown" and has no field tree.
bool AppendPacketTextBlock(std::string& text, int number, ZV_CATPURE_DATA_PACKET* packet);
// The same for a connection packet: "Length" gives the payload length, and the hex dump
// covers the payload only.
bool AppendConnectionPacketTextBlock(std::string& text, int number, CAPTURE_CONNECTION_PACKET* packet);
// The CSV line of one packet; false when it cannot be summarised ("Unknown" texts then).
bool AppendPacketCsvLine(std::string& text, int number, ZV_CATPURE_DATA_PACKET* packet);
// A CSV field: the text in double quotes, each double quote inside it doubled.
void AppendQuotedCsvText(std::string& text, std::string_view value);

enum class PacketExportFormat { Text, Csv, ConnectionText };

// Writes an export one packet at a time; the file appears, whole, at Finish.
class PacketExportWriter {
 public:
  // PS_SUCCESS, or PS_FAILURE when the file cannot be created. A CSV file starts with its
  // header line.
  int Open(const std::string& path, PacketExportFormat format);
  // Appends the packet's block or line; false when it had no summary ("Unknown").
  bool Add(int number, ZV_CATPURE_DATA_PACKET* packet);
  // PS_SUCCESS, or PS_FAILURE when any write failed (the target then stays as it was).
  int Finish();

 private:
  BufferedTextFile file_;
  PacketExportFormat format_ = PacketExportFormat::Text;
};

// PS_SUCCESS, or PS_FAILURE when the file cannot be created or written (a previous file then
// stays as it was).
int ExportPacketsText(const std::string& path, const PacketList& packets);
int ExportPacketsCsv(const std::string& path, const PacketList& packets);
// Connection packets as text blocks of AppendConnectionPacketTextBlock.
int ExportConnectionPacketsText(const std::string& path, const PacketList& packets);
