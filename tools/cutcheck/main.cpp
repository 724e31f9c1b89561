// cutcheck --seconds N [--seed S] [--tolerance T] [--verbose]: runs the cut's property check on
// consecutive seeds for N seconds and prints the cases run and the failures.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "mesh/CutCheck.h"

namespace {
int Usage() {
  std::fprintf(stderr, "usage: cutcheck --seconds N [--seed S] [--tolerance T] [--verbose]\n");
  return 2;
}
bool ParseDouble(const char* text, double& out) {
  char* end = nullptr;
  out = std::strtod(text, &end);
  return end && *end == '\0' && end != text;
}
}  // namespace

int main(int argc, char** argv) {
  double seconds = -1, seed = 1, tolerance = 0;
  bool verbose = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--verbose") {
      verbose = true;
    } else if ((a == "--seconds" || a == "--seed" || a == "--tolerance") && i + 1 < argc) {
      double& target = a == "--seconds" ? seconds : (a == "--seed" ? seed : tolerance);
      if (!ParseDouble(argv[++i], target)) return Usage();
    } else {
      return Usage();
    }
  }
  if (seconds < 0 || seed < 0 || seed > 4294967295.0 || tolerance < 0) return Usage();

  auto start = std::chrono::steady_clock::now();
  auto deadline = start + std::chrono::duration<double>(seconds);
  CutCheck::Result total;
  uint32_t s = (uint32_t)seed;
  do {
    CutCheck::Result r = CutCheck::RunCase(s, (float)tolerance);
    for (const auto& m : r.messages) std::printf("FAIL %s\n", verbose ? m.c_str() : m.substr(0, m.find(':')).c_str());
    total.Add(r);
    ++s;
  } while (std::chrono::steady_clock::now() < deadline);
  double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("cases %d (seeds %u..%u), cuts %d, failures %d, cut errors %d, pieces with slivers %d, %.1f s\n",
              total.cases, (uint32_t)seed, s - 1, total.cuts, total.failures, total.cutErrors, total.slivers, elapsed);
  return total.failures == 0 ? 0 : 1;
}
