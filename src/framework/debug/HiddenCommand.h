#pragma once
// Spots the debug menu's secret tap sequence: the screen is a 3 x 3 grid of the digits "1" to "9"
// ("1", "2", "3" along the bottom, "7", "8", "9" along the top), and the latest taps, as many as the
// password has digits, are compared with it after every new press. It never takes a tap away
// from the game.
#include <functional>
#include <string>

namespace Velbo {

class HiddenCommand {
 public:
  // Run when the sequence has been entered.
  std::function<void()> onMatch;

  // An empty password becomes one that no tap sequence can produce.
  void SetPassword(std::string password);
  const std::string& Password() const { return password; }
  // One pointer event: `pressed` while a press is in progress, the position in pixels from the
  // bottom-left corner.
  void OnPointer(bool pressed, float x, float y, int screenWidth, int screenHeight);
  const std::string& Word() const { return word; }

 private:
  std::string password = "\x01";
  std::string word = " ";
  bool down = false;
};

}  // namespace Velbo
