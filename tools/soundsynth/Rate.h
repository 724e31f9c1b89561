#pragma once
// The synthesiser's sample rate, its buffer type and the constants every part shares.
#include <vector>

namespace Dsp {
using Buffer = std::vector<float>;
constexpr int Rate = 44100;
constexpr double Pi = 3.14159265358979323846;
}  // namespace Dsp
