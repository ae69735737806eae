// The profile step of start-up, run once the decoders are loaded and the protocol tree
// is built.
#pragma once

// Builds the profile list and selects "Default". Returns SelectProfile's status: PS_FAILURE
// when "default.zvo" is missing or unreadable, in which case the engine keeps its empty
// settings (no rules, empty filter tables, switches off, black, everything enabled); a
// "default.zvo" that is there but cannot be loaded is also reported as a warning.
int PsLoadProfiles();
