/*
 * Cuts a mesh by a world plane and prepares the material lists that go with the pieces. The plane
 * is first carried into the mesh's own space, since the model's vertices live there.
 */
#include "game/CutHelper.h"

#include "engine/Node.h"

Plane CutHelper::ToLocal(const Node& meshNode, const Plane& worldPlane) {
  Vector3 n = worldPlane.normal;
  Matrix4x4 worldToLocal = meshNode.WorldToLocalMatrix();
  Vector3 localNormal = worldToLocal.Inverse().Transpose().MultiplyVector(n).Normalized();
  // For a unit normal, -distance * n is a point on the plane. With an unrotated, unscaled node at
  // height 3, an upward plane at height 5 ends up at local height 2, so its distance is -2.
  Vector3 localPoint = worldToLocal.MultiplyPoint3x4(n * -worldPlane.distance);
  return Plane(localNormal, -Vector3::Dot(localNormal, localPoint));
}

CutHelper::Pieces CutHelper::CutModel(const Model& model, const std::string& name, const Node& meshNode,
                                      const Plane& worldPlane, float tolerance, int cutFaceIndex, Vector2 cutFaceUv) {
  Pieces pieces{std::make_shared<Model>(name + "_f"), std::make_shared<Model>(name + "_b")};
  // UV scale 0 puts every cap vertex exactly on cutFaceUv.
  model.Cut(*pieces.front, *pieces.back, ToLocal(meshNode, worldPlane), tolerance, cutFaceIndex, cutFaceUv, 0);
  return pieces;
}

std::vector<std::shared_ptr<Material>> CutHelper::CopyWithCutFace(const MeshRenderer& renderer,
                                                                  std::shared_ptr<Material> cutFace) {
  std::vector<std::shared_ptr<Material>> copies;
  // Empty slots stay as nulls, so later materials keep their index and the cut face lands at the
  // old count.
  for (auto& m : renderer.SharedMaterials()) copies.push_back(m ? std::make_shared<Material>(*m) : nullptr);
  copies.push_back(std::move(cutFace));
  return copies;
}

void CutHelper::EnsureMaterials(MeshRenderer* renderer, const std::vector<Material>& materials) {
  if (!renderer || !renderer->SharedMaterials().empty() || materials.empty()) return;
  std::vector<std::shared_ptr<Material>> list;
  for (const Material& m : materials) list.push_back(std::make_shared<Material>(m));
  renderer->SetSharedMaterials(std::move(list));
}
