#pragma once
// The fixed iteration bounds of the plane cut's walks. A cut in the game must fit into one physics
// step, so it stops with an error when a bound trips; offline tools cutting large meshes may lift
// them (Unbounded).
#include <climits>
#include <stdexcept>
#include <string>

struct CutBounds {
  int faceWalk = 9999;       // corners of one face walk ("BAKANA")
  int rotationSteps = 1000;  // rotation steps of one section-loop search ("Infinite loop detected.")
  int loopsPerPiece = 100;   // section loops capped on one piece ("Infinite loop")
  int carvings = 999;        // triangles carved off one cap ("Infinite loop")

  static CutBounds Unbounded() { return {INT_MAX, INT_MAX, INT_MAX, INT_MAX}; }

  // A tripped bound: what() is the cut's fixed error text; Bound() names the bound and its limit.
  class Exceeded : public std::runtime_error {
   public:
    Exceeded(const char* text, std::string bound) : std::runtime_error(text), bound(std::move(bound)) {}
    const std::string& Bound() const { return bound; }

   private:
    std::string bound;
  };
};
