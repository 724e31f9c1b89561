#pragma once
// Scene node: a named transform in a tree, with ordered children, components, activation and layer.
// A parent owns its children; a root node is owned by whoever created it (usually a Scene).
#include <cassert>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Matrix4x4.h"

class Node {
 public:
  explicit Node(std::string name = "Node");
  ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  const std::string& Name() const { return name; }
  void SetName(std::string n) { name = std::move(n); }
  int layer = 0;

  // --- hierarchy ---
  Node* Parent() const { return parent; }
  int ChildCount() const { return (int)children.size(); }
  Node* Child(int i) const {
    assert(i >= 0 && i < ChildCount());
    return children[i].get();
  }
  const std::vector<std::unique_ptr<Node>>& Children() const { return children; }
  int SiblingIndex() const;
  // Takes ownership of `child` and appends it; keeps its local transform.
  Node* AddChild(std::unique_ptr<Node> child);
  Node* AddChild(std::string childName) { return AddChild(std::make_unique<Node>(std::move(childName))); }
  // Moves this node (which must have a parent) under `newParent`, appended last; keeps the world
  // pose when worldPositionStays. Throws std::logic_error for a root node or a cycle.
  void SetParent(Node* newParent, bool worldPositionStays = true);
  // Removes this node from its parent and hands over ownership.
  std::unique_ptr<Node> Detach();
  // Child by name, or a path of names separated by '/'; "" and "." name this node.
  Node* Find(const std::string& path) const;
  // Path of names from `ancestor` (exclusive) down to this node, "" for the ancestor itself;
  // false when `ancestor` is not this node or above it.
  bool PathFrom(const Node* ancestor, std::string& path) const;
  bool IsDescendantOf(const Node* ancestor) const;  // true for the node itself too
  Node* Root();

  // --- transform ---
  Vector3 localPosition;
  Quaternion localRotation;
  Vector3 localScale{1, 1, 1};
  Vector3 Position() const;
  Quaternion Rotation() const;
  void SetPosition(Vector3 world);
  void SetRotation(Quaternion world);
  void SetPositionAndRotation(Vector3 world, Quaternion rot) { SetPosition(world); SetRotation(rot); }
  Vector3 LossyScale() const;
  Matrix4x4 LocalToWorldMatrix() const;
  Matrix4x4 WorldToLocalMatrix() const { return LocalToWorldMatrix().Inverse(); }
  Vector3 TransformPoint(Vector3 p) const { return LocalToWorldMatrix().MultiplyPoint3x4(p); }
  Vector3 InverseTransformPoint(Vector3 p) const { return WorldToLocalMatrix().MultiplyPoint3x4(p); }
  Vector3 TransformDirection(Vector3 d) const { return Rotation() * d; }
  Vector3 InverseTransformDirection(Vector3 d) const { return Quaternion::Inverse(Rotation()) * d; }
  Vector3 TransformVector(Vector3 v) const { return LocalToWorldMatrix().MultiplyVector(v); }
  Vector3 Forward() const { return Rotation() * Vector3::forward(); }
  Vector3 Up() const { return Rotation() * Vector3::up(); }
  Vector3 Right() const { return Rotation() * Vector3::right(); }

  // --- activation ---
  bool ActiveSelf() const { return activeSelf; }
  bool ActiveInHierarchy() const;
  void SetActive(bool value);

  // --- components ---
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    AttachComponent(std::move(c));
    return raw;
  }
  Component* AttachComponent(std::unique_ptr<Component> c);
  const std::vector<std::unique_ptr<Component>>& Components() const { return components; }
  template <class T>
  T* GetComponent() const {
    for (auto& c : components)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  // Depth-first, this node first, children in order; inactive nodes are skipped unless asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !ActiveInHierarchy()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (auto& ch : children)
      if (T* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive);
    return out;
  }
  // Nearest component of type T on this node or an ancestor.
  template <class T>
  T* GetComponentInParent() const {
    for (const Node* n = this; n; n = n->parent)
      if (T* t = n->GetComponent<T>()) return t;
    return nullptr;
  }

  // --- destruction ---
  // Marks the node for destruction at the next safe point (FlushDestroyed); it is deactivated
  // at once so that it takes no further part in the frame.
  static void Destroy(Node* node);
  static void Destroy(Component* component);
  static void FlushDestroyed();
  bool IsDestroyPending() const { return destroyPending; }

 private:
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !ActiveInHierarchy()) return;
    for (auto& c : components)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (auto& ch : children) ch->CollectInChildren(out, includeInactive);
  }
  void NotifyActiveChanged(bool wasActive);
  void DestroyComponentsRecursive();
  std::unique_ptr<Component> RemoveComponent(Component* c);

  std::string name;
  Node* parent = nullptr;
  std::vector<std::unique_ptr<Node>> children;
  std::vector<std::unique_ptr<Component>> components;
  bool activeSelf = true;
  bool destroyPending = false;
  bool destroyed = false;
};

// The nearest component of type T on `node` or one of its ancestors, or nullptr.
template <class T>
T* GetOwner(const Node* node) {
  return node ? node->GetComponentInParent<T>() : nullptr;
}
