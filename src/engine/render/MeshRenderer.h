#pragma once
// Draws a mesh at its node with one material per sub-mesh; only enabled renderers on nodes active
// in the hierarchy draw. The mesh is shared (shared_ptr) or borrowed (raw pointer, not owned).
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Mesh.h"
#include "engine/Serialization.h"
#include "engine/render/Material.h"

class MeshRenderer : public Component {
 public:
  bool castShadows = true;
  bool receiveShadows = true;

  template <class V>
  void Fields(V& v) {
    v("castShadows", castShadows);
    v("receiveShadows", receiveShadows);
  }
  TW_FIELDS(MeshRenderer)

  void SetMesh(std::shared_ptr<Mesh> mesh);
  void SetMesh(Mesh* borrowed);
  Mesh* GetMesh() const { return mesh; }
  const std::shared_ptr<Mesh>& SharedMesh() const { return ownedMesh; }

  // Materials as shared with other renderers; entry i draws sub-mesh i, and a sub-mesh without
  // an entry (or with a null one) is not drawn.
  const std::vector<std::shared_ptr<Material>>& SharedMaterials() const { return materials; }
  void SetSharedMaterials(std::vector<std::shared_ptr<Material>> values);
  void SetSharedMaterial(std::shared_ptr<Material> value) { SetSharedMaterials({std::move(value)}); }
  Material* SharedMaterial(int index = 0) const;
  // This renderer's own copy of material `index`, made from the shared one on first call,
  // so that changing it leaves the other renderers alone.
  Material* MaterialInstance(int index = 0);
  // The material that draws sub-mesh `subMesh`, or null.
  Material* MaterialForSubMesh(int subMesh) const;

 private:
  std::shared_ptr<Mesh> ownedMesh;
  Mesh* mesh = nullptr;
  std::vector<std::shared_ptr<Material>> materials;
  std::vector<bool> instanced;
};
