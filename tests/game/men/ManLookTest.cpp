// Each man of the shop wears the chosen colour on his body, and on the pieces cut off him, while
// his face, head features and equipment keep their own colours; resetting the colour gives the
// body back its template skin.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Node.h"
#include "engine/Resources.h"
#include "engine/Template.h"
#include "engine/physics/ArticulationBody.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/render/MeshRenderer.h"
#include "game/ManPart.h"
#include "game/hazards/BoxVisual.h"
#include "game/men/ManTenParts.h"
#include "game/overlay/DummyLevel.h"

namespace {
struct ManLook : ::testing::TestWithParam<const char*> {
  void SetUp() override {
    Resources::SetBuildSourceDir(TW_SOURCE_DIR);
    root.AddComponent<PhysicsScene>();
    auto tpl = Man::Load(GetParam());
    ASSERT_NE(tpl, nullptr);
    man = Instantiate(*tpl, &root)->GetComponent<ManTenParts>();
    ASSERT_NE(man, nullptr);
  }

  static Color BodyColor(const ManPart* part) { return part->meshRenderer->SharedMaterial(0)->GetColor("_BaseColor"); }

  // Every drawn-only box of the man (the sword's included) still shows its template colour.
  void ExpectLooksKeepTheirColours() const {
    auto boxes = man->GetNode()->GetComponentsInChildren<BoxVisual>();
    for (const BoxVisual* box : boxes) {
      SCOPED_TRACE(box->GetNode()->Name());
      ASSERT_NE(box->renderer, nullptr);
      EXPECT_EQ(box->renderer->SharedMaterial(0)->GetColor("_BaseColor"), box->color);
    }
  }

  Node root{"Root"};
  DummyLevel level;
  ManTenParts* man = nullptr;
};
}  // namespace

TEST_P(ManLook, BodyTakesTheColourLooksKeepTheirsAndCutPiecesStayColoured) {
  Color skin = man->hips->materials.at(0).GetColor("_BaseColor");
  man->ManualStart(&level, nullptr, Vector3(0.1f, 0.3f, 0.8f));
  PhysicsScene::Of(man->GetNode()).Sync();

  Color body = BodyColor(man->hips);
  EXPECT_GT(body.b, body.r + 0.5f);
  for (const ManPart* part : man->GetNode()->GetComponentsInChildren<ManPart>()) EXPECT_EQ(BodyColor(part), body);
  // Every man carries looks of his own on his head: a face or a helmet, and a head feature.
  size_t onHead = man->head->GetNode()->GetComponentsInChildren<BoxVisual>().size();
  EXPECT_GE(onHead, 3u);
  ExpectLooksKeepTheirColours();

  // A thigh cut through its middle: the piece the man keeps and the piece that falls off, with the
  // lower leg on it, are all in the chosen colour.
  size_t parts = man->GetNode()->GetComponentsInChildren<ManPart>().size();
  Vector3 mid = (man->thighL->Body()->AnchorWorldPosition() + man->lowerLegL->Body()->AnchorWorldPosition()) * 0.5f;
  ASSERT_TRUE(man->thighL->Cut(Plane(Vector3::up(), -mid.y), false));
  auto afterCut = man->GetNode()->GetComponentsInChildren<ManPart>();
  EXPECT_GT(afterCut.size(), parts);
  for (const ManPart* part : afterCut) EXPECT_EQ(BodyColor(part), body) << part->GetNode()->Name();
  ExpectLooksKeepTheirColours();

  man->ResetColor();
  EXPECT_EQ(BodyColor(man->hips), skin);
  EXPECT_EQ(BodyColor(man->head), skin);
  ExpectLooksKeepTheirColours();
}

INSTANTIATE_TEST_SUITE_P(Men, ManLook,
                         ::testing::Values("Default", "Runner", "Ninja", "Knight", "Robot", "Samurai", "Giant",
                                           "Golden"),
                         [](const auto& info) { return std::string(info.param); });
