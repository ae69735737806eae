// A fresh, empty settings store for each test, with the warnings it reports collected.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/settings_store.h"
#include "tests/support/test_files.h"

namespace zv::settings {

inline constexpr char kProductKey[] = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Talvenor\\Zelvoran";

class SettingsStoreTest : public testing::Test {
 protected:
  void SetUp() override {
    path_ = test::ScratchPath("registry.reg");
    setenv("ZELVORAN_REGISTRY", path_.c_str(), 1);
    for (const char* suffix : {"", ".bad", ".lock"}) std::filesystem::remove_all(path_ + suffix);
    ResetForTesting();
    SetWarningHandler([this](const std::string& text) { warnings_.push_back(text); });
  }
  void TearDown() override { SetWarningHandler(nullptr); }

  // Replaces the file the way another process using the store would.
  void WriteAsAnotherProcess(const std::string& text) {
    test::WriteText(path_ + ".other", text);
    std::filesystem::rename(path_ + ".other", path_);
  }

  std::string path_;
  std::vector<std::string> warnings_;
};

}  // namespace zv::settings
