/*
 * Assembles a level in code as a tree of JSON nodes and wraps it in a Template for a level runner
 * to load. Build makes the terrain, goal and generator as separate values, then nests them with
 * the player and two blades under one Level node, while the helpers supply the repeated parts.
 * Some entries refer to nodes by name or path, so renaming a node means changing those references
 * too.
 */
#include "BusyLevel.h"

namespace {
Json Point(float z, float tangentGridSize) {
  // The name takes z cut to a whole number, so 30 gives P30, and two points within the same unit
  // would share a name.
  return {{"name", "P" + std::to_string((int)z)},
          {"position", {0, 0, z}},
          {"components",
           {{{"type", "RouteTerrainPoint"},
             {"sectorAngle", 60},
             {"width", 8},
             {"tangentGridSize", tangentGridSize},
             {"bumpFactor", 0.02},
             {"meshUpOffset", 0}}}}};
}

// A kinematic arm turned by a blade motion, carrying a thin box edge at `edgeOffset` along its x.
Json MovingBlade(const char* name, Json position, float yaw, Json motion, float edgeOffset, float edgeLength) {
  // The collider and the visual share this size, so the box drawn matches the box that collides.
  // Its long side is y, which the child's turn of -90 lays along the arm. An offset of half the
  // length therefore starts the edge at the pivot: 4.75 with 9.5 covers 0 to 9.5.
  Json size = {0.05, edgeLength, 0.25};
  motion["type"] = "BladeMotion";
  return {{"name", name},
          {"position", std::move(position)},
          {"rotation", {0, yaw, 0}},
          {"components", {{{"type", "RigidBody"}, {"isKinematic", true}, {"useGravity", false}}, motion}},
          {"children",
           {{{"name", "Edge"},
             {"position", {edgeOffset, 0, 0}},
             // The edge lies across the arm (a blade's edge is its up axis).
             {"rotation", {0, 0, -90}},
             {"components",
              {{{"type", "Blade"}},
               {{"type", "BoxCollider"}, {"size", size}},
               {{"type", "MeshRenderer"}},
               {{"type", "BoxVisual"},
                {"renderer", std::string(name) + "/Edge"},
                {"size", size},
                {"color", {0.75, 0.78, 0.82, 1}},
                {"metallic", 0.9},
                {"materialName", "Blade"}}}}}}}};
}
}  // namespace

Template BusyLevel::Build() {
  Json terrain = {{"name", "Terrain"},
                  {"components",
                   {{{"type", "RouteTerrain"},
                     {"meshRenderer", "Terrain"},
                     {"collider", "Terrain"},
                     {"persistence", 0.5},
                     {"octaves", 5},
                     {"tableResolution", 16},
                     {"tableWorldSize", 64},
                     {"xMeshGridCount", 32},
                     {"yScale", 1.0},
                     {"uvScale", 0.5},
                     {"noiseSeed", 717}},
                    {{"type", "MeshRenderer"}},
                    {{"type", "TriangleMeshCollider"}},
                    {{"type", "Ground"}}}},
                  {"children", {Point(0, 0.5), Point(30, 1.2), Point(60, 1.2)}}};
  // With a height of 0.4 around -0.12 the box has its top at 0.08, just above the route points'
  // height of 0. The marker and the collider repeat one size and should change together.
  Json goal = {{"name", "Goal"},
               {"position", {0, -0.12, 55}},
               {"components",
                {{{"type", "Goal"}, {"renderer", "Goal"}, {"markerSize", {6, 0.4, 3}}, {"markerColor", {1, 0.78, 0.18, 1}}},
                 {{"type", "MeshRenderer"}, {"castShadows", false}},
                 {{"type", "BoxCollider"}, {"size", {6, 0.4, 3}}},
                 {{"type", "Ground"}}}}};
  // Shares its x and z with the Spinner, 6 up against 0.4, so moving one means moving the other.
  Json rain = {{"name", "Rain"},
               {"position", {0, 6, 14}},
               {"components",
                {{{"type", "DynamicObstacleGenerator"},
                  {"obstaclePrefab", "Levels/Test/Obstacle"},
                  {"capacity", kCapacity},
                  {"interval", 0.3},
                  {"initialTimer", 0},
                  {"emitRadius", 1.2},
                  {"emitRotation", 4}}}}};
  Json level = {{"name", "BusyLevel"},
                {"components",
                 {{{"type", "Level"},
                   {"startZOffset", 4.0},
                   {"startYOffset", 1.25},
                   {"fogDensity", 0.03},
                   {"noEnemy", false},
                   {"terrain", "Terrain"}}}},
                {"children",
                 {terrain,
                  {{"name", "Player"}, {"position", {0, 1.3, 4}}, {"components", {{{"type", "Player"}}}}},
                  goal,
                  MovingBlade("Sweeper", {-5, 0.75, 9}, -40,
                              {{"mode", 0}, {"amplitude", 40}, {"speed", 0.3}, {"axis", {0, 1, 0}}}, 4.75f, 9.5f),
                  rain,
                  MovingBlade("Spinner", {0, 0.4, 14}, 0, {{"mode", 1}, {"speed", 120}, {"axis", {0, 1, 0}}}, 1.2f,
                              2.4f)}}};
  return Template(std::move(level), "BusyLevel");
}
