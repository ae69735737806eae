#include "platform/settings_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/file_replacement.h"
#include "platform/program_files.h"
#include "platform/reg_file_format.h"
#include "platform/settings_file.h"
#include "platform/settings_tree.h"
#include "platform/user_directories.h"

namespace zv::settings {

namespace {

using WarningHandler = std::function<void(const std::string& text)>;

struct StoreState {
  std::mutex mutex;
  bool loaded = false;
  std::string path;
  // The file whose contents `root` holds; "not existing" when the store started empty.
  FileIdentity identity;
  // A file that could not be read still lies at `path`; changes must not replace it.
  bool fileInTheWay = false;
  SettingsKey root;
  WarningHandler warningHandler;
};

StoreState& State() {
  static StoreState state;
  return state;
}

// A warning found while the store was locked, reported once the lock is released, so
// that the handler may use the store.
struct PendingWarning {
  std::string text;
  WarningHandler handler;

  ~PendingWarning() {
    if (text.empty()) return;
    if (handler) {
      handler(text);
    } else {
      std::fprintf(stderr, "%s\n", text.c_str());
    }
  }
};

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

void SetAsideUnparsedFile(StoreState& state, const std::string& reason, std::string* warning) {
  std::string badPath = state.path + ".bad";
  std::string prefix = "The settings file " + Quoted(state.path) + " could not be read (" + reason + ")";
  if (rename(state.path.c_str(), badPath.c_str()) == 0) {
    state.identity = FileIdentity{};
    *warning = prefix + "; it was renamed to " + Quoted(badPath) + " and the settings start empty.";
    return;
  }
  state.fileInTheWay = true;
  *warning = prefix + " and could not be renamed to " + Quoted(badPath) + " (" + std::strerror(errno) +
             "); the settings start empty and changes will not be saved.";
}

void RefuseFile(StoreState& state, const std::string& reason, std::string* warning) {
  state.fileInTheWay = true;
  *warning = "The settings file " + Quoted(state.path) + " " + reason +
             "; the settings start empty and changes will not be saved.";
}

// Reads the open file's text; false with a warning when it is no regular file, is too
// large or cannot be read.
bool ReadSettingsText(StoreState& state, int fd, std::string* text, std::string* warning) {
  state.identity = IdentityOfDescriptor(fd);
  if (!state.identity.regular) {
    RefuseFile(state, "is not a regular file", warning);
    return false;
  }
  if (static_cast<uint64_t>(state.identity.size) > kMaxSettingsFileSize || !ReadToEnd(fd, text, kMaxSettingsFileSize)) {
    bool tooLarge = static_cast<uint64_t>(state.identity.size) > kMaxSettingsFileSize || errno == EFBIG;
    RefuseFile(state,
               tooLarge ? "is larger than " + std::to_string(kMaxSettingsFileSize >> 20) + " MiB"
                        : std::string("cannot be read (") + std::strerror(errno) + ")",
               warning);
    return false;
  }
  return true;
}

// Reads the file into the store; one that cannot be parsed is set aside. A file that is
// not regular (a device, a FIFO) is opened without waiting and never read or moved.
void LoadFile(StoreState& state, const std::string& path, std::string* warning) {
  state.loaded = true;
  state.path = path;
  state.identity = FileIdentity{};
  state.fileInTheWay = false;
  state.root = SettingsKey{};
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 && (errno == ENOENT || errno == ENOTDIR)) return;  // no file: an empty store
  if (fd < 0) {
    int openError = errno;
    state.identity = IdentityOfPath(path);
    RefuseFile(state, std::string("cannot be read (") + std::strerror(openError) + ")", warning);
    return;
  }
  std::string text;
  bool read = ReadSettingsText(state, fd, &text, warning);
  close(fd);
  std::string fault;
  if (read && !ParseRegFile(text, &state.root, &fault)) SetAsideUnparsedFile(state, fault, warning);
}

// Brings the store up to date with the file when it changed since it was last read.
void Refresh(StoreState& state, const std::string& path, bool lockHeld, std::string* warning) {
  FileIdentity current = IdentityOfPath(path);
  if (state.loaded && state.path == path && state.identity == current) return;
  if (lockHeld || !current.exists || !current.regular) {
    LoadFile(state, path, warning);
    return;
  }
  FileLock lock(path + ".lock");  // keeps a writer from replacing a file being set aside
  LoadFile(state, path, warning);
}

// Tries again to read or set aside a file that stood in the way, since what kept it there
// may be gone. A repeated failure is not reported again.
bool RetryLoad(StoreState& state, const std::string& path, std::string* warning) {
  std::string retryWarning;
  LoadFile(state, path, &retryWarning);
  if (state.fileInTheWay) return false;
  if (!retryWarning.empty()) *warning = retryWarning;
  return true;
}

template <typename Reader>
auto ReadStore(Reader read) {
  StoreState& state = State();
  PendingWarning pending;
  std::lock_guard<std::mutex> guard(state.mutex);
  pending.handler = state.warningHandler;
  std::string path = StorePath();
  Refresh(state, path, false, &pending.text);
  return read(static_cast<const SettingsKey&>(state.root));
}

enum class Change { kRefused, kNone, kMade };

// Applies a change to a copy of the store under the cross-process lock, writes the file
// and keeps the copy only when the file was written.
template <typename Changer>
bool ChangeStore(Changer change) {
  StoreState& state = State();
  PendingWarning pending;
  std::lock_guard<std::mutex> guard(state.mutex);
  pending.handler = state.warningHandler;
  std::string path = StorePath();
  if (path.empty() || !platform::MakeDirectories(platform::ParentDirectory(path))) return false;
  FileIdentity current = IdentityOfPath(path);
  if (current.exists && !current.regular) {  // no lock file beside a device; nothing written
    Refresh(state, path, false, &pending.text);
    return false;
  }
  FileLock lock(path + ".lock");
  if (!lock.Held()) return false;
  Refresh(state, path, true, &pending.text);
  if (state.fileInTheWay && !RetryLoad(state, path, &pending.text)) return false;
  SettingsKey changed = state.root;
  Change result = change(changed);
  if (result != Change::kMade) return result == Change::kNone;
  std::string text = SerializeRegFile(changed);
  if (!platform::WriteFileAtomically(path, text.data(), text.size())) return false;
  state.root = std::move(changed);
  state.identity = IdentityOfPath(path);
  return true;
}

template <typename Changer>
bool ChangeKey(const std::string& key, Changer change) {
  auto path = SplitKeyPath(key);
  if (!path) return false;
  return ChangeStore([&](SettingsKey& root) {
    SettingsKey* found = FindKey(root, *path);
    return found == nullptr ? Change::kRefused : change(*found);
  });
}

bool WriteValue(const std::string& key, const std::string& name, ValueData data) {
  if (!IsStorableName(name)) return false;
  return ChangeKey(key, [&](SettingsKey& found) {
    return SetValue(found, name, std::move(data)) ? Change::kMade : Change::kNone;
  });
}

template <typename Type>
std::optional<Type> ReadValue(const std::string& key, const std::string& name) {
  auto path = SplitKeyPath(key);
  if (!path) return std::nullopt;
  return ReadStore([&](const SettingsKey& root) -> std::optional<Type> {
    const SettingsKey* found = FindKey(root, *path);
    const SettingsValue* value = found == nullptr ? nullptr : FindValue(*found, name);
    if (value == nullptr || !std::holds_alternative<Type>(value->data)) return std::nullopt;
    return std::get<Type>(value->data);
  });
}

template <typename Lister>
std::vector<std::string> ListNames(const std::string& key, Lister list) {
  auto path = SplitKeyPath(key);
  if (!path) return {};
  return ReadStore([&](const SettingsKey& root) {
    const SettingsKey* found = FindKey(root, *path);
    return found == nullptr ? std::vector<std::string>() : list(*found);
  });
}

}  // namespace

std::string StorePath() {
  const char* chosen = platform::EnvironmentOverride("ZELVORAN_REGISTRY");
  if (chosen != nullptr && chosen[0] != '\0') return chosen;
  std::string base = platform::UserBaseDirectory("XDG_CONFIG_HOME", ".config");
  if (base.empty()) return {};
  return platform::JoinPath(base, "zelvoran/registry.reg");
}

bool KeyExists(const std::string& key) {
  auto path = SplitKeyPath(key);
  if (!path) return false;
  return ReadStore([&](const SettingsKey& root) { return FindKey(root, *path) != nullptr; });
}

bool CreateKey(const std::string& key) {
  auto path = SplitKeyPath(key);
  if (!path) return false;
  return ChangeStore([&](SettingsKey& root) {
    if (FindKey(root, *path) != nullptr) return Change::kNone;
    CreateKeyPath(root, *path);
    return Change::kMade;
  });
}

bool DeleteKey(const std::string& key) {
  auto path = SplitKeyPath(key);
  if (!path) return false;
  return ChangeStore(
      [&](SettingsKey& root) { return RemoveKey(root, *path) ? Change::kMade : Change::kRefused; });
}

std::optional<std::string> ReadString(const std::string& key, const std::string& name) {
  return ReadValue<std::string>(key, name);
}

std::optional<uint32_t> ReadDword(const std::string& key, const std::string& name) {
  return ReadValue<uint32_t>(key, name);
}

bool WriteString(const std::string& key, const std::string& name, const std::string& value) {
  if (!IsStorableText(value)) return false;
  return WriteValue(key, name, value);
}

bool WriteDword(const std::string& key, const std::string& name, uint32_t value) {
  return WriteValue(key, name, value);
}

bool DeleteValue(const std::string& key, const std::string& name) {
  return ChangeKey(key, [&](SettingsKey& found) {
    return RemoveValue(found, name) ? Change::kMade : Change::kRefused;
  });
}

std::vector<std::string> SubkeyNames(const std::string& key) {
  return ListNames(key, [](const SettingsKey& found) {
    std::vector<std::string> names;
    for (const SettingsKey& subkey : found.subkeys) names.push_back(subkey.name);
    return names;
  });
}

std::vector<std::string> ValueNames(const std::string& key) {
  return ListNames(key, [](const SettingsKey& found) {
    std::vector<std::string> names;
    for (const SettingsValue& value : found.values) names.push_back(value.name);
    return names;
  });
}

void SetWarningHandler(std::function<void(const std::string& text)> handler) {
  StoreState& state = State();
  std::lock_guard<std::mutex> guard(state.mutex);
  state.warningHandler = std::move(handler);
}

void ResetForTesting() {
  StoreState& state = State();
  std::lock_guard<std::mutex> guard(state.mutex);
  state.loaded = false;
  state.path.clear();
  state.identity = FileIdentity{};
  state.fileInTheWay = false;
  state.root = SettingsKey{};
}

}  // namespace zv::settings
