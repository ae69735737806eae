#include "engine/startup/engine_startup.h"

#include "engine/addressbook/address_book.h"
#include "engine/capture/send_frames.h"
#include "engine/core/engine_state.h"
#include "engine/core/settings_keys.h"
#include "engine/profiles/profile_list.h"
#include "engine/profiles/rule_tree.h"

int PsInitialize() {
  InitializeEngineFacts();
  LoadAddressBook(kAddressBookFileName, MainPath());
  AddSystemAddresses();
  InitializeRuleLeaves();
  MarkEngineReady();
  return PS_SUCCESS;
}

void PsFinalize() {
  ClearAddressBook();
  ClearProfileList();
  InstallRuleTree(nullptr);
  ReleaseSendFrames();
}
