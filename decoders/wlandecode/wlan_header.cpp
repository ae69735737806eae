// The 802.11 MAC header's layout by frame type (IEEE Std 802.11-2020 clause 9.3): which
// addresses a frame has and their roles by the To DS and From DS bits (Table 9-26), the
// sequence, QoS and HT control fields, and the names of the type and subtype values
// (Table 9-1).
#include "decoders/wlandecode/wlan_frame.h"

namespace zv::wlandecode {

namespace {

using Roles = AddressRole[4][2];
constexpr AddressRole R = AddressRole::Receiver;
constexpr AddressRole T = AddressRole::Transmitter;
constexpr AddressRole D = AddressRole::Destination;
constexpr AddressRole S = AddressRole::Source;
constexpr AddressRole B = AddressRole::Bssid;
constexpr AddressRole N = AddressRole::None;

// Data and management frames by the DS bits (To DS is bit 0, From DS bit 1).
constexpr Roles kRolesByDs[4] = {
    {{R, D}, {T, S}, {B, N}, {N, N}},
    {{R, B}, {T, S}, {D, N}, {N, N}},
    {{R, D}, {T, B}, {S, N}, {N, N}},
    {{R, N}, {T, N}, {D, N}, {S, N}},
};
constexpr Roles kControlRoles = {{R, N}, {T, N}, {N, N}, {N, N}};

const char* const kManagementNames[16] = {
    "Association Request", "Association Response", "Reassociation Request", "Reassociation Response",
    "Probe Request",       "Probe Response",       "Timing Advertisement",  "Reserved",
    "Beacon",              "ATIM",                 "Disassociation",        "Authentication",
    "Deauthentication",    "Action",               "Action No Ack",         "Reserved",
};
const char* const kControlNames[16] = {
    "Reserved",          "Reserved",         "Trigger",  "TACK",        "Beamforming Report Poll", "NDP Announcement",
    "Control Frame Extension", "Control Wrapper", "Block Ack Request", "Block Ack", "PS-Poll", "RTS",
    "CTS",               "ACK",              "CF-End",   "CF-End + CF-Ack",
};
const char* const kDataNames[16] = {
    "Data",
    "Data + CF-Ack",
    "Data + CF-Poll",
    "Data + CF-Ack + CF-Poll",
    "Null function (No data)",
    "CF-Ack (No data)",
    "CF-Poll (No data)",
    "CF-Ack + CF-Poll (No data)",
    "QoS Data",
    "QoS Data + CF-Ack",
    "QoS Data + CF-Poll",
    "QoS Data + CF-Ack + CF-Poll",
    "QoS Null function (No data)",
    "Reserved",
    "QoS CF-Poll (No data)",
    "QoS CF-Ack + CF-Poll (No data)",
};

void CopyRoles(const Roles& from, WlanHeader& header) {
  for (int address = 0; address < 4; ++address) {
    header.roles[address][0] = from[address][0];
    header.roles[address][1] = from[address][1];
  }
}

// Control frames: CTS, ACK and the control wrapper carry only the receiver address.
void ControlLayout(WlanHeader& header) {
  CopyRoles(kControlRoles, header);
  bool receiverOnly = header.subtype == 12 || header.subtype == 13 || header.subtype == 7;
  header.addressCount = receiverOnly ? 1 : 2;
  header.length = receiverOnly ? 10 : 16;
}

void DataOrManagementLayout(WlanHeader& header) {
  BYTE ds = header.type == kManagement ? 0 : header.flags & (kToDs | kFromDs);
  CopyRoles(kRolesByDs[ds], header);
  header.addressCount = ds == (kToDs | kFromDs) ? 4 : 3;
  header.hasSequence = true;
  header.hasQos = header.type == kData && (header.subtype & 0x08) != 0;
  // The HT control field follows in management frames and QoS data frames with the Order bit.
  header.hasHtControl = (header.flags & kOrder) != 0 && (header.type == kManagement || header.hasQos);
  header.length = 24 + (header.addressCount == 4 ? 6 : 0) + (header.hasQos ? 2 : 0) + (header.hasHtControl ? 4 : 0);
}

}  // namespace

WlanHeader ReadHeaderLayout(BYTE frameControl0, BYTE frameControl1) {
  WlanHeader header{};
  header.version = frameControl0 & 0x03;
  header.type = (frameControl0 >> 2) & 0x03;
  header.subtype = frameControl0 >> 4;
  header.flags = frameControl1;
  if (header.version != 0 || header.type == kExtension) {
    // Another version, or an extension frame: the receiver address only, as far as it is known.
    CopyRoles(kControlRoles, header);
    header.addressCount = 1;
    header.length = 10;
  } else if (header.type == kControl) {
    ControlLayout(header);
  } else {
    DataOrManagementLayout(header);
  }
  return header;
}

const char* SubtypeName(BYTE type, BYTE subtype) {
  switch (type) {
    case kManagement: return kManagementNames[subtype & 0x0F];
    case kControl: return kControlNames[subtype & 0x0F];
    case kData: return kDataNames[subtype & 0x0F];
    default: return "Extension";
  }
}

const char* RoleName(AddressRole role) {
  switch (role) {
    case AddressRole::Receiver: return "Receiver Address";
    case AddressRole::Transmitter: return "Transmitter Address";
    case AddressRole::Destination: return "Destination Address";
    case AddressRole::Source: return "Source Address";
    case AddressRole::Bssid: return "BSS Id";
    default: return "";
  }
}

}  // namespace zv::wlandecode
