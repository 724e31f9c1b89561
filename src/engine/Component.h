#pragma once
// Base of everything attached to a scene node: behaviour, physics bodies, renderers, markers.
#include <memory>
#include <string>

class Node;
class FieldReader;
class FieldWriter;

class Component {
 public:
  virtual ~Component() = default;
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  Node* GetNode() const { return node; }
  // Enabled flag of this component alone; IsActiveAndEnabled also needs the node active in hierarchy.
  bool enabled = true;
  bool IsActiveAndEnabled() const;

  // Name under which the registry creates this type from templates ("" for unregistered types).
  virtual const char* TypeName() const { return ""; }
  // Serialised fields; TW_FIELDS implements these from the type's Fields(visitor) list.
  virtual void ReadFields(FieldReader&) {}
  virtual void WriteFields(FieldWriter&) const {}

  // Called when the node's active-in-hierarchy state changes (after the change).
  virtual void OnActiveChanged(bool /*activeInHierarchy*/) {}
  // Called once, before the component is deleted (by Destroy or with its node).
  virtual void OnDestroy() {}
  // Called on every component of a tree built by Instantiate or Clone, after all references
  // inside the tree are resolved and the tree is placed under its parent.
  virtual void OnCreated() {}

 private:
  friend class Node;
  Node* node = nullptr;
};

// Declares the serialised fields of a component type: put TW_FIELDS(Type) in the class and
// define `template <class V> void Fields(V& v) { v("key", member); ... }`.
#define TW_FIELDS(Type)                                                             \
 public:                                                                            \
  static constexpr const char* kTypeName = #Type;                                   \
  const char* TypeName() const override { return kTypeName; }                       \
  void ReadFields(FieldReader& r) override { Fields(r); }                           \
  void WriteFields(FieldWriter& w) const override { const_cast<Type*>(this)->Fields(w); }
