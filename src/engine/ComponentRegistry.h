#pragma once
// Maps component type names, as written in templates, to factories that create them.
// Components register from their own source file with TW_REGISTER_COMPONENT(Type).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"

class ComponentRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Component>()>;

  // Adds a type. A second registration under the same name is a build fault (two types claim
  // one name): it is refused, logged as an error, and the first factory stays.
  static bool Register(const std::string& typeName, Factory factory);
  // A new component of the named type, or nullptr for an unknown name.
  static std::unique_ptr<Component> Create(const std::string& typeName);
  static bool Has(const std::string& typeName);
  // Registered names in alphabetical order.
  static std::vector<std::string> Names();
};

namespace component_registry_detail {
template <class T>
const char* RegisteredName(const char* spelled) {
  if constexpr (requires { T::kTypeName; }) {
    return T::kTypeName;
  } else {
    return spelled;
  }
}
}  // namespace component_registry_detail

#define TW_REGISTRY_CONCAT_INNER(a, b) a##b
#define TW_REGISTRY_CONCAT(a, b) TW_REGISTRY_CONCAT_INNER(a, b)

// Registers Type under its TW_FIELDS name (or its spelling when it has none). Put it in the
// type's .cpp file, at namespace scope.
#define TW_REGISTER_COMPONENT(Type)                                                              \
  namespace {                                                                                    \
  [[maybe_unused]] const bool TW_REGISTRY_CONCAT(twRegistered_, __LINE__) =                      \
      ComponentRegistry::Register(component_registry_detail::RegisteredName<Type>(#Type),        \
                                  []() -> std::unique_ptr<Component> { return std::make_unique<Type>(); }); \
  }
