/*
 * Builds the profile list, then loads its first entry and returns that load's status.
 */
#include "engine/profile_startup.h"

#include "engine/profile_list.h"

int PsLoadProfiles() {
  BuildProfileList();
  return SelectProfile(0);
}
