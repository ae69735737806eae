// The --profile FILE option of the commands that read capture files: the profile's
// address tables, rule tree and protocol enable flags are applied through the
// capture-time pass, and the packets it discards are left out as if never captured.
#pragma once

#include <string>

#include "cli/commands.h"
#include "engine/dissection/analysis_context.h"
#include "sdk/zvsdk.h"

class ProfileOption {
 public:
  // Takes "--profile FILE" out of the arguments. False when FILE is missing or the option
  // is given twice.
  bool Take(Arguments& arguments);
  // Once the engine is up: loads the profile. kExitOk (also without the option), or
  // kExitMissingFile / kExitBadFile after printing why.
  int Load() const;
  // True when the packet is to be shown: always without the option, else when the
  // capture-time pass keeps it.
  bool Keeps(ZV_CATPURE_DATA_PACKET* packet) const;
  // The same verdict, with the capture-time pass always run and its addresses and protocol
  // path left in the context.
  bool KeepsAnalyzed(ZV_CATPURE_DATA_PACKET* packet, PACKET_ANALYST_CONTEXT* context) const;

  static constexpr const char* kUsage = "[--profile PROFILE]";

 private:
  std::string path_;
};
