/*
 * Swaps the controller type and settings in the default man's JSON, parses the result as a
 * template and runs a ManBench on it, with the walker at hand as its concrete type.
 */
#pragma once
// Benches for the pivot-gait walkers: the starting man's body with one of their controllers and
// settings of the test's choosing.
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/Resources.h"
#include "engine/Serialization.h"
#include "engine/Template.h"
#include "support/game/ManBench.h"

inline std::shared_ptr<const Template> PivotWalkerTemplate(const std::string& controller, const Json& settings) {
  std::ifstream in(std::string(TW_SOURCE_DIR) + "/assets/Men/Default.json");
  Json doc = Json::parse(in);
  // A reference into doc, so the edits below reach doc.dump().
  Json& man = doc["components"][0];
  man["type"] = controller;
  man["settings"] = settings;
  return std::make_shared<const Template>(Template::Parse(doc.dump(), controller));
}

template <class Walker>
struct PivotWalkerBench {
  explicit PivotWalkerBench(const std::shared_ptr<const Template>& tpl) : bench(Options(tpl)) {
    // Null when the template's controller is not a Walker.
    man = dynamic_cast<Walker*>(bench.GetWalker());
  }
  static ManBench::Options Options(const std::shared_ptr<const Template>& tpl) {
    // Runs while bench is being initialised, so the directory is set before ManBench's constructor
    // starts.
    Resources::SetBuildSourceDir(TW_SOURCE_DIR);
    ManBench::Options o;
    o.manTemplate = tpl;
    return o;
  }
  ManBench bench;
  Walker* man = nullptr;
};
