/*
 * Gives a renderer its box mesh on creation and builds a material only if slot 0 is empty; a
 * renderer that already has a mesh keeps everything as it is.
 */
#include "game/hazards/BoxVisual.h"

#include "engine/ComponentRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/PrimitiveMeshes.h"

TW_REGISTER_COMPONENT(BoxVisual)

void BoxVisual::OnCreated() {
  if (!renderer || renderer->GetMesh()) return;
  renderer->SetMesh(PrimitiveMeshes::Box(size));
  if (!renderer->SharedMaterial(0)) {
    auto material = std::make_shared<Material>("Lit", materialName);
    material->SetColor("_BaseColor", color);
    material->SetFloat("_Metallic", metallic);
    material->transparent = transparent;
    renderer->SetSharedMaterial(material);
  }
}
