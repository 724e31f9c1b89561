/*
 * Keeps a sliding window of the latest tapped digits, as long as the password, and runs the
 * callback when the two are equal.
 */
#include "framework/debug/HiddenCommand.h"

#include <cmath>

namespace Velbo {

void HiddenCommand::SetPassword(std::string password_) {
  // A control character is never a tapped digit.
  password = password_.empty() ? std::string("\x01") : std::move(password_);
  word.assign(password.size(), ' ');
}

void HiddenCommand::OnPointer(bool pressed, float x, float y, int screenWidth, int screenHeight) {
  if (!down && pressed && screenWidth > 0 && screenHeight > 0) {
    int column = (int)std::floor(3 * x / (float)screenWidth);
    int row = (int)std::floor(3 * y / (float)screenHeight);
    if (column >= 0 && column <= 2 && row >= 0 && row <= 2) {
      // On a 300 x 600 screen a press at (250, 100) gives column 2, row 0 and the digit 3.
      word = word.substr(1) + (char)('1' + column + 3 * row);
      if (word == password && onMatch) onMatch();
    }
  }
  down = pressed;
}

}  // namespace Velbo
