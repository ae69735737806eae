// The program's find state: the texts searched so far and the settings of the last
// search, shared by every window so that "Search Next" repeats the last search anywhere.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sdk/zvsdk.h"

enum FindKind : DWORD { kFindSummaryText = 0, kFindDataHex = 1, kFindDataAscii = 2 };
enum FindDirection : DWORD { kFindUp = 0, kFindDown = 1, kFindAll = 2 };

struct FIND_INFO_BLOCK {
  std::vector<std::string> History;  // in order of first use, never shortened
  int CurrentText = -1;              // index into History, -1 before the first search
  std::vector<BYTE> SearchBytes;     // the bytes of the last hexadecimal search
  DWORD Kind = kFindSummaryText;
  DWORD Direction = kFindDown;
  BYTE MatchCase = 0;
};

// The one find state of the program.
FIND_INFO_BLOCK& FindInfo();

bool HasCurrentText(const FIND_INFO_BLOCK& info);
const std::string& CurrentFindText(const FIND_INFO_BLOCK& info);  // empty before the first search

// What the find dialog's OK confirms.
struct FindRequest {
  std::string Text;
  DWORD Kind = kFindSummaryText;
  DWORD Direction = kFindDown;
  bool MatchCase = false;
};

// Reads a text of hexadecimal numbers separated by spaces or tabs, one byte per number
// (its lowest byte: "1FF" gives FF). False when there is no number at all or a token is
// not made of hexadecimal digits only.
bool ParseHexBytes(std::string_view text, std::vector<BYTE>& bytes);

// Stores the request: its text becomes the current text (added to the history when new),
// and the kind, direction and match case are kept. A Data Hex request whose text is not a
// list of hexadecimal numbers is refused with PS_INVALID_PARAMETER and changes nothing.
int ApplyFindRequest(FIND_INFO_BLOCK& info, const FindRequest& request);
