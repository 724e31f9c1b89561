/*
 * Checks the sizes and formats of the blur's two render targets, and that each rebuilt tap pattern
 * is random yet keeps every tap inside its own ring and sector of an ellipse shaped by the aspect.
 */
#include "game/overlay/BluredScreenRenderer.h"

#include <gtest/gtest.h>

#include <cmath>

// The second case has odd sizes: 1125 halves to 562.5 and becomes 563, and its quarter, 281.25,
// becomes 282.
TEST(BluredScreenRendererTest, TexturesAreTheScaledScreenRoundedUp) {
  struct Case {
    int w, h, gw, gh, bw, bh;
  } cases[] = {{1080, 2340, 540, 1170, 270, 585}, {1125, 2436, 563, 1218, 282, 609}};
  for (const Case& c : cases) {
    BluredScreenRenderer r;
    r.ManualStart(c.w, c.h);
    EXPECT_EQ(r.Grabbed()->Width(), c.gw);
    EXPECT_EQ(r.Grabbed()->Height(), c.gh);
    EXPECT_EQ(r.Result()->Width(), c.bw);
    EXPECT_EQ(r.Result()->Height(), c.bh);
    EXPECT_EQ(r.Grabbed()->GetDescriptor().depthBits, 24);
    EXPECT_EQ(r.Result()->GetDescriptor().depthBits, 0);
    EXPECT_TRUE(r.Result()->GetDescriptor().useMipMap);
    EXPECT_FALSE(r.Grabbed()->GetDescriptor().useMipMap);
  }
}

TEST(BluredScreenRendererTest, TapsStayInTheirCellsWithEqualWeights) {
  struct Case {
    float aspect, sx, sy;
  } cases[] = {{0.5f, 0.0078125f, 0.00390625f}, {1, 0.0078125f, 0.0078125f}, {2, 0.00390625f, 0.0078125f}};
  for (const Case& c : cases) {
    BluredScreenRenderer r;
    r.ManualStart(64, 64);
    r.BuildSamples(c.aspect);
    std::vector<Vector4> first = r.Samples();
    r.BuildSamples(c.aspect);
    EXPECT_NE(first[0].x, r.Samples()[0].x) << "two captures scatter their taps differently";
    for (int i = 0; i < BluredScreenRenderer::kTapCount; ++i) {
      const Vector4& t = r.Samples()[i];
      // The index fixes the cell: tap 10 has ring 1 and sector 2, so it lies between 1/8 and 2/8
      // of the radius and between 90 and 135 degrees.
      int ring = (i / 8) % 8, sector = i % 8;
      EXPECT_LE(std::abs(t.x), c.sx + 1e-7f);
      EXPECT_LE(std::abs(t.y), c.sy + 1e-7f);
      EXPECT_FLOAT_EQ(t.z, 0.003125f);
      EXPECT_EQ(t.w, 0);
      // Dividing by the two extents turns the ellipse into a unit circle, where rings and sectors
      // are even.
      float ux = t.x / c.sx, uy = t.y / c.sy, len = std::sqrt(ux * ux + uy * uy);
      EXPECT_GE(len, ring / 8.0f - 1e-5f);
      EXPECT_LE(len, (ring + 1) / 8.0f + 1e-5f);
      float angle = std::atan2(uy, ux);
      if (angle < 0) angle += 6.2831855f;
      EXPECT_GE(angle, sector * 6.2831855f / 8 - 1e-4f);
      EXPECT_LE(angle, (sector + 1) * 6.2831855f / 8 + 1e-4f);
    }
  }
}
