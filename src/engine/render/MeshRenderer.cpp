/*
 * Holds a mesh, owned or borrowed, and a list of materials that are shared until MaterialInstance
 * gives this renderer its own copy of one.
 */
#include "engine/render/MeshRenderer.h"

#include <cassert>

#include "engine/ComponentRegistry.h"

void MeshRenderer::SetMesh(std::shared_ptr<Mesh> value) {
  ownedMesh = std::move(value);
  mesh = ownedMesh.get();
}

// Drops any owned mesh; the caller must keep the borrowed one alive while it is set here.
void MeshRenderer::SetMesh(Mesh* borrowed) {
  ownedMesh.reset();
  mesh = borrowed;
}

Material* MeshRenderer::SharedMaterial(int index) const {
  return index >= 0 && index < (int)materials.size() ? materials[index].get() : nullptr;
}

Material* MeshRenderer::MaterialInstance(int index) {
  assert(index >= 0);
  if (index < 0) return nullptr;
  if (index >= (int)materials.size()) materials.resize((size_t)index + 1);
  if (instanced.size() < materials.size()) instanced.resize(materials.size(), false);
  // Only the first request copies, so later calls return the same material; an empty slot gets a
  // default one.
  if (!instanced[index]) {
    materials[index] = materials[index] ? std::make_shared<Material>(*materials[index]) : std::make_shared<Material>();
    instanced[index] = true;
  }
  return materials[index].get();
}

Material* MeshRenderer::MaterialForSubMesh(int subMesh) const { return SharedMaterial(subMesh); }

void MeshRenderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> values) {
  materials = std::move(values);
  // The new materials are shared again, so the next MaterialInstance call must copy afresh.
  instanced.clear();
}

TW_REGISTER_COMPONENT(MeshRenderer)
