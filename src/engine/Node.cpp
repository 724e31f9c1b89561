/*
 * Implements the scene tree: ownership, name paths, world transforms, activation and deferred
 * destruction. World values are computed on request by walking up the parents, with nothing
 * cached, so local fields can be written directly. Operations that may change activity sample
 * ActiveInHierarchy() beforehand and pass it to NotifyActiveChanged, which informs components only
 * on a real difference. Destroy merely queues nodes and components; FlushDestroyed later calls
 * OnDestroy and frees them, and a node deleted earlier removes its own entries from the queues.
 */
#include "engine/Node.h"

#include <algorithm>
#include <stdexcept>

#include "engine/Log.h"

namespace {
// Non-owning pointers, shared by all trees in the process. Whatever frees a queued object early
// must also remove its entry here.
struct DestroyQueue {
  std::vector<Node*> nodes;
  std::vector<Component*> components;
};
DestroyQueue& Queue() {
  static DestroyQueue q;
  return q;
}
void Unqueue(Node* n) {
  auto& v = Queue().nodes;
  v.erase(std::remove(v.begin(), v.end(), n), v.end());
}
// A node deleted before the safe point takes its queued components with it; queued entries
// are always alive, so their node can be asked.
void UnqueueComponentsOf(const Node* n) {
  auto& v = Queue().components;
  v.erase(std::remove_if(v.begin(), v.end(), [n](Component* c) { return c->GetNode() == n; }), v.end());
}
}  // namespace

bool Component::IsActiveAndEnabled() const { return enabled && node && node->ActiveInHierarchy(); }

Node::Node(std::string n) : name(std::move(n)) {}

Node::~Node() {
  // Runs OnDestroy across the whole subtree while all of it still exists. The children's own
  // destructors call this again, but the `destroyed` flag stops a second round.
  DestroyComponentsRecursive();
  // Children go first so that their components can still see their parents.
  children.clear();
  // Has to precede components.clear(), because the filter asks each queued component for its node.
  UnqueueComponentsOf(this);
  components.clear();
  if (destroyPending) Unqueue(this);
}

void Node::DestroyComponentsRecursive() {
  if (destroyed) return;
  destroyed = true;
  for (auto& ch : children) ch->DestroyComponentsRecursive();
  for (auto& c : components) {
    // Exceptions are logged here so that one failing component doesn't stop the others; this also
    // runs inside the destructor, where an escaping exception would end the program.
    try {
      c->OnDestroy();
    } catch (const std::exception& e) {
      Log::Exception(e);
    }
  }
}

int Node::SiblingIndex() const {
  if (!parent) return 0;
  for (int i = 0; i < (int)parent->children.size(); ++i)
    if (parent->children[i].get() == this) return i;
  return -1;
}

Node* Node::AddChild(std::unique_ptr<Node> child) {
  assert(child);
  // Sampled before the parent is set, as the new ancestors count towards activity: an active child
  // put under an inactive node must be told it went inactive.
  bool wasActive = child->ActiveInHierarchy();
  child->parent = this;
  children.push_back(std::move(child));
  Node* c = children.back().get();
  c->NotifyActiveChanged(wasActive);
  return c;
}

std::unique_ptr<Node> Node::Detach() {
  if (!parent) throw std::logic_error("Node::Detach: '" + name + "' has no parent");
  bool wasActive = ActiveInHierarchy();
  auto& sib = parent->children;
  auto it = std::find_if(sib.begin(), sib.end(), [this](auto& p) { return p.get() == this; });
  // Ownership is taken out before the erase; otherwise erasing the slot would delete this very
  // node.
  std::unique_ptr<Node> self = std::move(*it);
  sib.erase(it);
  parent = nullptr;
  NotifyActiveChanged(wasActive);
  return self;
}

void Node::SetParent(Node* newParent, bool worldPositionStays) {
  if (!parent) throw std::logic_error("Node::SetParent: '" + name + "' is a root node");
  if (!newParent) throw std::logic_error("Node::SetParent: no new parent for '" + name + "'");
  // Also catches newParent == this, since a node counts as its own descendant.
  if (newParent->IsDescendantOf(this)) throw std::logic_error("Node::SetParent: cycle at '" + name + "'");
  // The world pose has to be read while the old parent is still attached; the setters below then
  // convert it into the new parent's space.
  Vector3 p = Position();
  Quaternion r = Rotation();
  Vector3 s = LossyScale();
  auto self = Detach();
  newParent->AddChild(std::move(self));
  if (worldPositionStays) {
    SetPosition(p);
    SetRotation(r);
    Vector3 ps = newParent->LossyScale();
    // Divides axis by axis, ignoring rotation as LossyScale does: world scale 6 under a parent
    // scale of 3 becomes 2. A zero parent axis keeps the world value to avoid dividing by zero.
    localScale = {ps.x != 0 ? s.x / ps.x : s.x, ps.y != 0 ? s.y / ps.y : s.y, ps.z != 0 ? s.z / ps.z : s.z};
  }
}

Node* Node::Find(const std::string& path) const {
  const Node* cur = this;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    // Empty parts are skipped, so "a//b", "/a/b" and "a/b/" all resolve like "a/b". A part of ".."
    // climbs to the parent and fails at a root.
    if (!part.empty() && part != ".") {
      const Node* next = nullptr;
      if (part == "..") {
        next = cur->parent;
      } else {
        for (auto& ch : cur->children)
          if (ch->name == part) {
            next = ch.get();
            break;
          }
      }
      if (!next) return nullptr;
      cur = next;
    }
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return const_cast<Node*>(cur);
}

bool Node::PathFrom(const Node* ancestor, std::string& path) const {
  std::vector<const std::string*> parts;
  const Node* n = this;
  while (n && n != ancestor) {
    parts.push_back(&n->name);
    n = n->parent;
  }
  // A null ancestor passes this test once the walk runs off the root, which yields the full path
  // including the root's name. On failure `path` keeps its old content.
  if (n != ancestor) return false;
  path.clear();
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
    if (!path.empty()) path += '/';
    path += **it;
  }
  return true;
}

bool Node::IsDescendantOf(const Node* ancestor) const {
  for (const Node* n = this; n; n = n->parent)
    if (n == ancestor) return true;
  return false;
}

Node* Node::Root() {
  Node* n = this;
  while (n->parent) n = n->parent;
  return n;
}

Vector3 Node::Position() const { return parent ? parent->TransformPoint(localPosition) : localPosition; }

Quaternion Node::Rotation() const { return parent ? parent->Rotation() * localRotation : localRotation; }

// Under a parent with a singular matrix the inverse is the zero matrix, so the local position
// becomes zero.
void Node::SetPosition(Vector3 world) { localPosition = parent ? parent->InverseTransformPoint(world) : world; }

void Node::SetRotation(Quaternion world) {
  // Undoes world = parent * local; the inverse must stand on the left because quaternion products
  // don't commute.
  localRotation = parent ? Quaternion::Inverse(parent->Rotation()) * world : world;
}

Vector3 Node::LossyScale() const {
  Vector3 s = localScale;
  for (const Node* n = parent; n; n = n->parent) s = Vector3::Scale(s, n->localScale);
  return s;
}

Matrix4x4 Node::LocalToWorldMatrix() const {
  Matrix4x4 local = Matrix4x4::TRS(localPosition, localRotation, localScale);
  // The parent's matrix goes on the left so that the local transform is applied first. The
  // recursion makes the cost grow with depth.
  return parent ? parent->LocalToWorldMatrix() * local : local;
}

bool Node::ActiveInHierarchy() const {
  for (const Node* n = this; n; n = n->parent)
    if (!n->activeSelf) return false;
  return true;
}

void Node::SetActive(bool value) {
  if (activeSelf == value) return;
  // Read before the flag flips. Below an inactive ancestor both states are false, so the flag
  // changes without notifying anyone.
  bool was = ActiveInHierarchy();
  activeSelf = value;
  NotifyActiveChanged(was);
}

void Node::NotifyActiveChanged(bool wasActive) {
  bool now = ActiveInHierarchy();
  if (now == wasActive) return;
  // Children whose own flag is off stay inactive either way.
  for (auto& c : components) {
    try {
      c->OnActiveChanged(now);
    } catch (const std::exception& e) {
      Log::Exception(e);
    }
  }
  for (auto& ch : children)
    if (ch->activeSelf) ch->NotifyActiveChanged(wasActive);
}

Component* Node::AttachComponent(std::unique_ptr<Component> c) {
  c->node = this;
  components.push_back(std::move(c));
  return components.back().get();
}

// Hands ownership to the caller without calling OnDestroy; dropping the result deletes the
// component.
std::unique_ptr<Component> Node::RemoveComponent(Component* c) {
  auto it = std::find_if(components.begin(), components.end(), [c](auto& p) { return p.get() == c; });
  if (it == components.end()) return nullptr;
  auto owned = std::move(*it);
  components.erase(it);
  return owned;
}

void Node::Destroy(Node* n) {
  if (!n || n->destroyPending) return;
  // Set before the deactivation, so a callback that destroys the same node again returns at once.
  n->destroyPending = true;
  n->SetActive(false);
  Queue().nodes.push_back(n);
}

void Node::Destroy(Component* c) {
  if (!c) return;
  auto& v = Queue().components;
  // Each component is queued at most once, since FlushDestroyed would otherwise visit it again
  // after freeing it.
  if (std::find(v.begin(), v.end(), c) == v.end()) v.push_back(c);
}

void Node::FlushDestroyed() {
  auto& q = Queue();
  // Components first: a component whose node is also queued goes with its node.
  auto comps = std::move(q.components);
  // Components queued by an OnDestroy call in the loop below collect in this emptied list and wait
  // for a later flush.
  q.components.clear();
  for (Component* c : comps) {
    Node* owner = c->node;
    bool nodeQueued = false;
    for (Node* n : q.nodes)
      if (owner && owner->IsDescendantOf(n)) nodeQueued = true;
    if (nodeQueued || !owner) continue;
    try {
      c->OnDestroy();
    } catch (const std::exception& e) {
      Log::Exception(e);
    }
    owner->RemoveComponent(c);
  }
  // Loops until empty, so nodes queued by callbacks during the flush are handled too. With a
  // parent and its child both queued, either order works: a child popped first is skipped and dies
  // with the parent, and a parent popped first deletes the child, whose destructor removes its
  // entry.
  while (!q.nodes.empty()) {
    Node* n = q.nodes.back();
    q.nodes.pop_back();
    n->destroyPending = false;
    // Nodes queued under an ancestor that is also queued die with it.
    bool ancestorQueued = false;
    for (Node* a : q.nodes)
      if (a != n && n->IsDescendantOf(a)) ancestorQueued = true;
    if (ancestorQueued) continue;
    if (n->parent) {
      // Detach returns the owning pointer, and resetting it runs the destructor on the whole
      // subtree.
      n->Detach().reset();
    } else {
      // A root owned elsewhere: its owner keeps the memory; drop its contents now.
      n->DestroyComponentsRecursive();
      // Follows the destructor's order: children, then queue entries, then components. The
      // `destroyed` flag stays set, so the owner's later delete doesn't repeat OnDestroy.
      n->children.clear();
      UnqueueComponentsOf(n);
      n->components.clear();
    }
  }
}
