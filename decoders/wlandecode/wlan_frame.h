// An 802.11 MAC frame as the "802.11" layer reads it (IEEE Std 802.11-2020 clause 9.2):
// frame control, duration, the addresses with their roles, sequence control, QoS and HT
// control, and where the body begins; and the management frame body (clause 9.3.3: the
// fixed fields and the elements), decoded inside the same layer.
#pragma once

#include "sdk/decoder.h"

namespace zv::wlandecode {

enum FrameType : BYTE { kManagement = 0, kControl = 1, kData = 2, kExtension = 3 };

enum FrameFlag : BYTE {
  kToDs = 0x01,
  kFromDs = 0x02,
  kMoreFragments = 0x04,
  kRetry = 0x08,
  kPowerManagement = 0x10,
  kMoreData = 0x20,
  kProtected = 0x40,
  kOrder = 0x80,
};

enum class AddressRole : BYTE { None, Receiver, Transmitter, Destination, Source, Bssid };

// The layout the frame control field gives the header.
struct WlanHeader {
  BYTE version;
  BYTE type;
  BYTE subtype;
  BYTE flags;
  BYTE addressCount;    // 1 to 4
  bool hasSequence;
  bool hasQos;
  bool hasHtControl;
  DWORD length;         // the whole MAC header
  AddressRole roles[4][2];  // each address's roles, None when it has fewer
};

// The header's layout from the first two bytes (the frame control field).
WlanHeader ReadHeaderLayout(BYTE frameControl0, BYTE frameControl1);

const char* SubtypeName(BYTE type, BYTE subtype);
const char* RoleName(AddressRole role);

// Where the SSID element of a management body lies (offsets in the body), and whether
// the element walk ran past the body.
struct ManagementBody {
  bool hasSsid;
  DWORD ssidOffset;
  DWORD ssidLength;
  bool cutShort;
};

// Keys of the management body; listed by the 802.11 protocol.
extern const decoder::FieldKey kSsidKey;
extern const decoder::FieldKey kBeaconIntervalKey;
extern const decoder::FieldKey kCapabilitiesKey;
extern const decoder::FieldKey kChannelKey;
extern const decoder::FieldKey kElementKey;

// True for the management subtypes whose body this decoder shows (fixed fields and
// elements).
bool HasDecodedBody(BYTE subtype);
ManagementBody ReadManagementBody(BYTE subtype, const decoder::FrameView& body);
// The fixed fields and elements of a management body that begins at `bodyOffset` of the
// layer, as children of `top`.
void DescribeManagementBody(BYTE subtype, const decoder::FrameView& body, DWORD bodyOffset, decoder::FieldNode* top,
                            decoder::FieldTree& tree);

}  // namespace zv::wlandecode
