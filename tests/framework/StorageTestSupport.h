#pragma once
// A fixture whose test owns a fresh data folder with its own preferences file, and reads the
// source tree's assets; the folder is removed afterwards.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "engine/DataDirectory.h"
#include "engine/Preferences.h"
#include "engine/Resources.h"

class StorageTest : public testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("tw-" + std::to_string(::getpid()) + "-" + testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    DataDirectory::Set(dir);
    Resources::SetRoot(SourceAssets());
    prefs = OpenPreferences();
  }
  void TearDown() override {
    Resources::SetRoot(SourceAssets());
    DataDirectory::Set({});
    std::filesystem::remove_all(dir);
  }
  static std::filesystem::path SourceAssets() { return std::filesystem::path(TW_SOURCE_DIR) / "assets"; }
  // The preferences file as a fresh run reads it.
  std::unique_ptr<Preferences> OpenPreferences() const { return std::make_unique<Preferences>(dir / "prefs.json"); }

  std::filesystem::path dir;
  std::unique_ptr<Preferences> prefs;
};
