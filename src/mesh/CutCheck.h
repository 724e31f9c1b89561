#pragma once
// Property check of the plane cut: seeded random shapes cut by random planes over three
// generations, every piece checked for consistency, closure, convex faces, cap normals and volume.
// Shared by the test suite and the long-running cutcheck tool.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mesh/Model.h"
#include "mesh/Plane.h"

class CutCheck {
 public:
  struct Result {
    int cases = 0;
    int cuts = 0;
    int failures = 0;
    // Cuts that stopped with one of the cut's own error texts (allowed, counted apart).
    int cutErrors = 0;
    // Pieces whose only fault is a sliver: a face with corners closer than the near-equality
    // distance but an exactly consistent structure. A plane crossing a thin face near its narrow
    // end makes these (two crossing points that close); they are counted, not failed.
    int slivers = 0;
    // One line per failure, naming the seed, the generation and what went wrong.
    std::vector<std::string> messages;
    void Add(const Result& other);
  };

  // Relative error allowed between the source volume and the sum of the pieces' volumes (relative
  // to at least 1e-5 cubic units, the rounding floor of pieces that small).
  static constexpr double VolumeTolerance = 1e-4;

  // A corner this far (model units) from straight, turning against the face normal, makes a face
  // non-convex (see ReflexHeight); nearer than that the turn's sign is rounding. It is the
  // near-equality distance, the resolution of the whole model: validation calls points closer
  // than that the same, the cut puts a corner that close to a crossing point onto the section,
  // and the cap carving counts a corner that close to the line through its neighbours as
  // straight. What consumes faces is blind to dents below it: the collider is the convex hull of
  // the positions, the renderer's fan of such a face overlaps by less than that, and the next cut
  // handles a plane passing that close to a corner by merging.
  static constexpr double ReflexTolerance = 1e-5;
  // How far the most reflex corner of `face` is from straight, turning against the face normal:
  // the smallest distance one of it and its two neighbours would have to move to line up; 0 when
  // no corner turns the wrong way. Every corner counts, the first and the last included.
  static double ReflexHeight(const Face& face);
  // Problems of one piece whose new caps are the faces in `capListIndex` with normal `capNormal`;
  // empty when the piece is sound (an empty piece is sound).
  static std::string CheckPiece(const Model& piece, Vector3 capNormal, int capListIndex, int& slivers);
  // True when the face fails Validate only through near-equal corners: its ring, twins and
  // exact twin positions are consistent.
  static bool IsSliverOnly(const Face& face);
  // Cuts `model` and checks both pieces and the volume balance; the pieces are returned for the
  // next generation. Returns the problems found, empty when none.
  static std::string CheckCut(const Model& model, const Plane& plane, float tolerance, int capListIndex,
                              std::unique_ptr<Model>& front, std::unique_ptr<Model>& back, bool& cutError,
                              int& slivers);
  // One seeded case: a random closed shape (capsule, star cylinder or octahedron sphere), cut by a
  // random plane, then both pieces again, for three generations.
  // `tolerance` is the cut's on-plane tolerance.
  static Result RunCase(uint32_t seed, float tolerance = 0.0f);
  // Whether `message` is one of the errors the cut itself raises when a walk bound trips.
  static bool IsCutError(const std::string& message);
  static std::unique_ptr<Model> RandomShape(uint32_t seed, std::string& description);

  // A fingerprint of a model's exact content and structure: every position, attribute and
  // sharing of objects, every face ring from its first edge and every twin, in creation order.
  // Two models with equal fingerprints are the same model bit for bit (up to hash collisions),
  // which lets a faster cut be checked against the one it replaces.
  static uint64_t Fingerprint(const Model& model);
  // Fingerprint of one seeded case: the shapes of RandomShape cut by random planes for three
  // generations (every piece of a cut that succeeded is cut again), every piece, every error text
  // and the cut's log output with object identities left out.
  static uint64_t FingerprintCase(uint32_t seed, float tolerance = 0.0f);
};
