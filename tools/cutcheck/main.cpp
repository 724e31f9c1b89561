// cutcheck --seconds N | --cases N [--seed S] [--tolerance T] [--verbose] [--fingerprint]: runs the
// cut's property check on consecutive seeds for N seconds (or N cases) and prints the cases run and
// the failures. With --fingerprint it runs the cuts of those cases without the check and prints one
// fingerprint of every piece and log line instead: a changed cut that must give the same pieces is
// compared against the old one by running both with the same seeds and cases.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "mesh/CutCheck.h"

namespace {
int Usage() {
  std::fprintf(stderr,
               "usage: cutcheck --seconds N | --cases N [--seed S] [--tolerance T] [--verbose] [--fingerprint]\n");
  return 2;
}
bool ParseDouble(const char* text, double& out) {
  char* end = nullptr;
  out = std::strtod(text, &end);
  return end && *end == '\0' && end != text;
}
}  // namespace

int main(int argc, char** argv) {
  double seconds = -1, cases = -1, seed = 1, tolerance = 0;
  bool verbose = false, fingerprint = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--verbose") {
      verbose = true;
    } else if (a == "--fingerprint") {
      fingerprint = true;
    } else if ((a == "--seconds" || a == "--cases" || a == "--seed" || a == "--tolerance") && i + 1 < argc) {
      double& target = a == "--seconds" ? seconds : a == "--cases" ? cases : a == "--seed" ? seed : tolerance;
      if (!ParseDouble(argv[++i], target)) return Usage();
    } else {
      return Usage();
    }
  }
  // Exactly one of the two limits.
  if ((seconds < 0) == (cases < 0) || cases > 4294967295.0 || seed < 0 || seed > 4294967295.0 || tolerance < 0)
    return Usage();

  auto start = std::chrono::steady_clock::now();
  auto deadline = start + std::chrono::duration<double>(seconds < 0 ? 0 : seconds);
  const uint64_t caseLimit = cases < 0 ? 0 : (uint64_t)cases;
  auto more = [&](uint64_t done) {
    return cases < 0 ? std::chrono::steady_clock::now() < deadline : done < caseLimit;
  };
  CutCheck::Result total;
  uint64_t combined = 0, done = 0;
  uint32_t s = (uint32_t)seed;
  // A seconds limit runs at least one case; a cases limit runs exactly that many.
  for (bool first = cases < 0; first || more(done); first = false, ++done, ++s) {
    if (fingerprint) {
      combined = (combined ^ CutCheck::FingerprintCase(s, (float)tolerance)) * 0x100000001B3ull + done;
      continue;
    }
    CutCheck::Result r = CutCheck::RunCase(s, (float)tolerance);
    for (const auto& m : r.messages) std::printf("FAIL %s\n", verbose ? m.c_str() : m.substr(0, m.find(':')).c_str());
    total.Add(r);
  }
  double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (fingerprint) {
    std::printf("fingerprint %016llx (seeds %u..%u), %.1f s\n", (unsigned long long)combined, (uint32_t)seed,
                (uint32_t)(s - 1), elapsed);
    return 0;
  }
  std::printf("cases %d (seeds %u..%u), cuts %d, failures %d, cut errors %d, pieces with slivers %d, %.1f s\n",
              total.cases, (uint32_t)seed, (uint32_t)(s - 1), total.cuts, total.failures, total.cutErrors,
              total.slivers, elapsed);
  return total.failures == 0 ? 0 : 1;
}
