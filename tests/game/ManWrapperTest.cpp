/*
 * Loads men from a temporary asset folder holding two bad templates and asks for a third that has
 * no file. Each time the player must come through without an exception or a man and log the load
 * error; for the two existing files, an exception entry naming the file is expected too.
 */
#include "game/ManWrapper.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Resources.h"
#include "game/Player.h"

namespace fs = std::filesystem;

TEST(ManWrapperTest, AMalformedManTemplateIsLoggedWithItsFileAndNoManIsLoaded) {
  fs::path assets = fs::temp_directory_path() / ("tw-men-" + std::to_string(::getpid()));
  fs::create_directories(assets / "Men");
  std::ofstream(assets / "Men" / "Broken.json") << "{\"name\": \"Broken\", \"children\": [" << std::string(300, '[');
  // 1e309 is well-formed JSON but exceeds the largest double, about 1.8e308.
  std::ofstream(assets / "Men" / "Huge.json") << R"({"name": "Huge", "position": [1e309, 0, 0]})";
  Resources::SetRoot(assets);
  for (const char* name : {"Broken", "Huge", "Missing"}) {
    Node level("Level");
    Player* player = level.AddChild("Player")->AddComponent<Player>();
    LogCapture log;
    EXPECT_NO_THROW(player->ManualStart(nullptr, name, std::nullopt)) << name;
    EXPECT_FALSE(player->GetMan()) << name;
    EXPECT_TRUE(log.Contains(std::string("Can't Load Man: ") + name, LogType::Error)) << name;
    if (std::string(name) != "Missing") {
      EXPECT_TRUE(log.Contains(std::string("Men/") + name + ": ", LogType::Exception)) << name;
    }
  }
  // The resource root is global, so it goes back to the real assets before the folder is deleted.
  Resources::SetRoot(fs::path(TW_SOURCE_DIR) / "assets");
  fs::remove_all(assets);
}
