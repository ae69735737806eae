// The packet table of the HTML report: one row per packet ("Unknown" texts for one that
// cannot be summarised), and,
// when details are wanted, a hidden row under each with its decoded fields and bytes
// that the report's script shows when the row's picture is clicked.
#pragma once

#include <cstddef>
#include <string>

#include "sdk/zvsdk.h"

// The heading, the table's start and its header row: "ID" 80 pixels wide, the packet
// list's columns 1 to 5 at the given widths, and "Time" 180 pixels wide.
void AppendHtmlPacketTableStart(std::string& html, const int (&listColumnWidths)[5]);
// False when the packet cannot be summarised (its row then says "Unknown").
bool AppendHtmlPacketRow(std::string& html, int number, ZV_CATPURE_DATA_PACKET* packet, bool details);
void AppendHtmlPacketTableEnd(std::string& html);
// The bytes as the hex dump shows them, each line indented 16 spaces, with a blank line
// before and after.
void AppendHtmlHexDump(std::string& html, const BYTE* data, size_t length);
