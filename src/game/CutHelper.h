#pragma once
// What the cuttable bodies (body parts and obstacles) share: the cut plane carried into a mesh
// node's space, the private material copies that give cut faces a sub-mesh of their own, and the
// materials a renderer without any gets from its template.
#include <memory>
#include <vector>

#include "engine/render/Material.h"
#include "engine/Vector2.h"
#include "engine/render/MeshRenderer.h"
#include "mesh/Model.h"
#include "mesh/Plane.h"

class Node;

class CutHelper {
 public:
  // The two capped halves of a model, named name + "_f" (front of the plane) and name + "_b".
  struct Pieces {
    std::shared_ptr<Model> front, back;
    // False when the plane missed the model (one side got no face).
    bool BothSides() const { return front->FaceCount() > 0 && back->FaceCount() > 0; }
  };
  // Cuts `model`, which lives in the space of `meshNode`, by a world plane; every cap vertex gets
  // the texture coordinate `cutFaceUv`, the caps go to primitive list `cutFaceIndex`.
  static Pieces CutModel(const Model& model, const std::string& name, const Node& meshNode, const Plane& worldPlane,
                         float tolerance, int cutFaceIndex, Vector2 cutFaceUv);
  // The world plane in the node's space (normal by the inverse transpose, point -d·n carried over).
  static Plane ToLocal(const Node& meshNode, const Plane& worldPlane);
  // Copies of the renderer's materials, then the cut-face material itself in the last slot.
  static std::vector<std::shared_ptr<Material>> CopyWithCutFace(const MeshRenderer& renderer,
                                                                std::shared_ptr<Material> cutFace);
  // Gives a renderer that has no materials its template's list (a template cannot share materials
  // between renderers, so each body names its own).
  static void EnsureMaterials(MeshRenderer* renderer, const std::vector<Material>& materials);
};
