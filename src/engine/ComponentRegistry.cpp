/*
 * Holds a map from type name to factory in a function-local static; Register fills it and the
 * other methods look things up in it.
 */
#include "engine/ComponentRegistry.h"

#include <map>

#include "engine/Log.h"

namespace {
// Built on first use, so registrations from other files' static initialisers find it ready.
std::map<std::string, ComponentRegistry::Factory>& Factories() {
  static std::map<std::string, ComponentRegistry::Factory> factories;
  return factories;
}
}  // namespace

bool ComponentRegistry::Register(const std::string& typeName, Factory factory) {
  if (!factory || typeName.empty()) return false;
  // emplace leaves an existing entry alone and returns false in second, so one call both tests for
  // a duplicate and inserts.
  if (!Factories().emplace(typeName, std::move(factory)).second) {
    Log::Error("Component type registered twice: " + typeName);
    return false;
  }
  return true;
}

std::unique_ptr<Component> ComponentRegistry::Create(const std::string& typeName) {
  auto it = Factories().find(typeName);
  if (it == Factories().end()) return nullptr;
  return it->second();
}

bool ComponentRegistry::Has(const std::string& typeName) { return Factories().count(typeName) != 0; }

std::vector<std::string> ComponentRegistry::Names() {
  // std::map iterates in key order, so the names need no sorting.
  std::vector<std::string> out;
  for (auto& [name, f] : Factories()) out.push_back(name);
  return out;
}

