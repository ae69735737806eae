// The columns of the statistics lists, in list order, with their captions. The first
// caption of the station, protocol and size lists names the row caption column.
#pragma once

enum class StationColumn { Address, PacketsSent, PacketsReceived, BytesSent, BytesReceived };
enum class RelationColumn { Station1, Packets1To2, Bytes1To2, Gap, Bytes2To1, Packets2To1, Station2 };
enum class ProtocolColumn { Name, Packets, Bytes };

inline constexpr const char* kMacStationCaptions[] = {"Mac Address", "Pkts Sent", "Pkts Rec.", "Bytes Sent",
                                                      "Bytes Rec."};
inline constexpr const char* kIpStationCaptions[] = {"IP Address", "Pkts Sent", "Pkts Rec.", "Bytes Sent",
                                                     "Bytes Rec."};
inline constexpr const char* kRelationCaptions[] = {"Station 1", "Packets", "Bytes",    "",
                                                    "Bytes",     "Packets", "Station 2"};
inline constexpr const char* kProtocolCaptions[] = {"Protocol", "Packets", "Bytes"};

// The "General" list: rows "Packets" and "Bytes" by direction, and the general chart's slices.
inline constexpr const char* kGeneralCaptions[] = {"", "Inbound", "Outbound", "Pass-through", "Total"};
inline constexpr const char* kGeneralSliceLabels[] = {"Outbound", "Inbound", "Passthru"};
// The "Size Distribution" list: one row per size class.
inline constexpr const char* kSizeCaptions[] = {"Size", "Inbound", "Outbound", "Pass-through", "Total packets"};

inline constexpr const char* kOtherSliceLabel = "Other";
