#include "mesh/CutCheck.h"

#include <gtest/gtest.h>

#include <cmath>

// Seeded random shapes and planes over three generations of cuts; cutcheck runs the same check
// for as long as asked.
TEST(CutCheck, RandomPlanesKeepEveryPieceClosedConvexAndVolumeTrue) {
  CutCheck::Result total;
  for (uint32_t seed = 1; seed <= 60; ++seed) total.Add(CutCheck::RunCase(seed));
  for (const auto& m : total.messages) ADD_FAILURE() << m;
  EXPECT_EQ(total.failures, 0);
  EXPECT_EQ(total.cutErrors, 0);
  EXPECT_GT(total.cuts, 60 * 3);
}

TEST(CutCheck, FingerprintsTellModelsApartBitForBit) {
  std::string description;
  auto a = CutCheck::RandomShape(4, description);
  auto b = CutCheck::RandomShape(4, description);
  EXPECT_EQ(CutCheck::Fingerprint(*a), CutCheck::Fingerprint(*b));
  b->Purtuabate(1e-6f);  // positions moved by rounding-sized amounts
  EXPECT_NE(CutCheck::Fingerprint(*a), CutCheck::Fingerprint(*b));
  auto c = CutCheck::RandomShape(4, description);
  Vector2 uv = c->Vertices()[3]->Uv();
  c->Vertices()[3]->SetUv(Vector2(uv.x, std::nextafter(uv.y, 2.0f)));  // one attribute, one bit
  EXPECT_NE(CutCheck::Fingerprint(*a), CutCheck::Fingerprint(*c));
  EXPECT_EQ(CutCheck::FingerprintCase(7), CutCheck::FingerprintCase(7));
  EXPECT_NE(CutCheck::FingerprintCase(7), CutCheck::FingerprintCase(8));
}
