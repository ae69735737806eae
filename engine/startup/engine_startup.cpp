#include "engine/startup/engine_startup.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "engine/addressbook/address_book.h"
#include "engine/capture/send_frames.h"
#include "engine/core/engine_state.h"
#include "engine/core/settings_keys.h"
#include "engine/core/status.h"
#include "engine/profiles/profile_list.h"
#include "engine/profiles/rule_tree.h"
#include "platform/program_files.h"

namespace {

// A missing address book is an empty one; a file that is there but cannot be loaded is
// reported, once, so that its loss is not silent.
void LoadStartupAddressBook() {
  if (LoadAddressBook(kAddressBookFileName, MainPath()) == PS_SUCCESS) return;
  std::string path = zv::platform::JoinPath(MainPath(), kAddressBookFileName);
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return;
  ShowMessage(MessageKind::Warning, "Warning",
              "The address book \"" + path + "\" is damaged or cannot be read; it was not loaded.");
}

}  // namespace

int PsInitialize() {
  InitializeEngineFacts();
  LoadStartupAddressBook();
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
