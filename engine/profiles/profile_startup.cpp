#include "engine/profiles/profile_startup.h"

#include "engine/profiles/profile_list.h"

int PsLoadProfiles() {
  BuildProfileList();
  return SelectProfile(0);
}
