/*
 * Builds node trees from JSON documents and writes live subtrees back into the same form.
 * TreeReader walks a document recursively, and a nested template is built by the same reader as a
 * document of its own, with its own reference context. References are resolved once a document's
 * tree is complete, and CallOnCreated runs only after the outermost document is done. Clone joins
 * both directions: WriteNode makes a document in memory and TreeReader reads it back.
 */
#include "engine/Template.h"

#include <algorithm>
#include <stdexcept>

#include "engine/ComponentRegistry.h"
#include "engine/Log.h"
#include "engine/Resources.h"

namespace {
// Deep enough for any real nesting, small enough to stop a runaway chain quickly.
constexpr int kMaxNesting = 16;

// Joins a key path for error messages: "children[2]" and "name" give "children[2].name", while the
// root's empty path adds no leading dot.
std::string Key(const std::string& where, const std::string& key) { return where.empty() ? key : where + "." + key; }

// Each build makes its own reader. An error leaves BuildDocument by exception without popping
// `stack`, so a reader is not to be used again after a failure.
class TreeReader {
 public:
  // Files of the templates being expanded, outermost first, to refuse self-inclusion.
  std::vector<std::string> stack;
  // Reading back a copy made in memory (Clone), whose references may be live pointers.
  bool livePointers = false;

  std::unique_ptr<Node> BuildDocument(const Json& doc, const std::string& file) {
    // Checked before the push: 16 documents can be open at once, and the 17th fails.
    if ((int)stack.size() >= kMaxNesting) {
      ReferenceContext c;
      c.file = file;
      FieldReader::FailIn(&c, "template", "templates nested deeper than " + std::to_string(kMaxNesting));
    }
    stack.push_back(file);
    // A fresh context per document keeps the reference paths of a nested template relative to that
    // template's root rather than the outer one.
    ReferenceContext ctx;
    ctx.file = file;
    ctx.livePointers = livePointers;
    auto root = BuildNode(doc, ctx, "");
    // Waits for the whole tree, since a reference may name a node that comes later in the
    // document.
    ctx.Resolve();
    stack.pop_back();
    return root;
  }

 private:
  // The base node comes first, either empty or a whole built instance, and the keys, components
  // and children found here are then laid over it. `where` is the key path of this node within the
  // current file.
  std::unique_ptr<Node> BuildNode(const Json& j, ReferenceContext& ctx, const std::string& where) {
    if (!j.is_object())
      FieldReader::FailIn(&ctx, where.empty() ? "(root)" : where,
                          std::string("expected a node object, got ") + j.type_name());
    std::unique_ptr<Node> node;
    auto tpl = j.find("template");
    if (tpl != j.end()) {
      node = BuildInstance(*tpl, ctx, Key(where, "template"));
    } else {
      node = std::make_unique<Node>();
    }
    // The first node made in a context is the root that its reference paths start from.
    if (!ctx.root) ctx.root = node.get();
    bool active = ReadNodeKeys(j, *node, ctx, where);

    if (auto it = j.find("components"); it != j.end()) {
      if (!it->is_array()) FieldReader::FailIn(&ctx, Key(where, "components"), "expected an array");
      for (size_t i = 0; i < it->size(); ++i)
        AddComponent((*it)[i], *node, ctx, Key(where, "components[" + std::to_string(i) + "]"));
    }
    if (auto it = j.find("children"); it != j.end()) {
      if (!it->is_array()) FieldReader::FailIn(&ctx, Key(where, "children"), "expected an array");
      for (size_t i = 0; i < it->size(); ++i)
        node->AddChild(BuildNode((*it)[i], ctx, Key(where, "children[" + std::to_string(i) + "]")));
    }
    // Runs after this node's own components and children are attached, so an override sees the
    // finished node and not just what the template supplied.
    if (auto it = j.find("overrides"); it != j.end()) {
      if (tpl == j.end()) FieldReader::FailIn(&ctx, Key(where, "overrides"), "only a template instance has overrides");
      if (!it->is_array()) FieldReader::FailIn(&ctx, Key(where, "overrides"), "expected an array");
      for (size_t i = 0; i < it->size(); ++i)
        ApplyOverride((*it)[i], *node, ctx, Key(where, "overrides[" + std::to_string(i) + "]"));
    }
    // Set last, so that a subtree under an inactive node is told of it once, not per child.
    node->SetActive(active);
    return node;
  }

  // Failures to find the template are reported at the including key `at`; errors inside the nested
  // document carry that document's own file name.
  std::unique_ptr<Node> BuildInstance(const Json& v, ReferenceContext& ctx, const std::string& at) {
    if (!v.is_string()) FieldReader::FailIn(&ctx, at, "expected a template path");
    std::string path = v.get<std::string>();
    // Compares strings exactly: `stack` holds File() names, so a cycle is caught here when File()
    // equals the path in the key. The nesting limit ends a cycle that this misses.
    if (std::find(stack.begin(), stack.end(), path) != stack.end())
      FieldReader::FailIn(&ctx, at, "template '" + path + "' includes itself");
    auto inner = Resources::LoadTemplate(path);
    if (!inner) FieldReader::FailIn(&ctx, at, "no template at '" + path + "'");
    // The instance resolves its own references against its own root before the outer keys apply.
    return BuildDocument(inner->Document(), inner->File());
  }

  // Reads the node's own keys; returns its active flag, which the caller applies last.
  static bool ReadNodeKeys(const Json& j, Node& node, ReferenceContext& ctx, const std::string& where) {
    FieldReader r(j, &ctx, where);
    // The locals start from the node's current values, so an instance whose outer keys lack "name"
    // or "active" keeps what its template gave.
    std::string name = node.Name();
    bool active = node.ActiveSelf();
    r("name", name);
    r("position", node.localPosition);
    r("scale", node.localScale);
    r("active", active);
    r("layer", node.layer);
    node.SetName(name);
    if (auto it = j.find("rotation"); it != j.end()) node.localRotation = ReadRotation(*it, r, Key(where, "rotation"));
    return active;
  }

  // Three numbers are Euler angles in degrees, four (or an object with "w") a quaternion.
  static Quaternion ReadRotation(const Json& v, FieldReader& r, const std::string& at) {
    // The shape picks the form: [0, 90, 0] and {"x": 0, "y": 90, "z": 0} are Euler angles, [0, 0,
    // 0, 1] is a quaternion. An object counts as a quaternion as soon as it has "w".
    bool quaternion = (v.is_array() && v.size() == 4) || (v.is_object() && v.contains("w"));
    if (quaternion) {
      Quaternion q = Quaternion::identity();
      r.Read(v, q, at);
      return q;
    }
    if (v.is_array() && v.size() != 3) r.Fail(at, "expected 3 Euler angles or 4 quaternion numbers");
    Vector3 e;
    r.Read(v, e, at);
    return Quaternion::Euler(e);
  }

  static void AddComponent(const Json& v, Node& node, ReferenceContext& ctx, const std::string& at) {
    if (!v.is_object()) FieldReader::FailIn(&ctx, at, std::string("expected a component object, got ") + v.type_name());
    auto type = v.find("type");
    if (type == v.end() || !type->is_string()) FieldReader::FailIn(&ctx, Key(at, "type"), "expected a type name");
    auto c = ComponentRegistry::Create(type->get<std::string>());
    if (!c) FieldReader::FailIn(&ctx, Key(at, "type"), "unknown component type '" + type->get<std::string>() + "'");
    // The fields are filled in before the component is attached, so it joins the node with its
    // values already read.
    ReadComponent(v, *c, ctx, at);
    node.AttachComponent(std::move(c));
  }

  // Shared by new components and overrides, so an override takes the same field keys as a
  // component entry, "enabled" included.
  static void ReadComponent(const Json& v, Component& c, ReferenceContext& ctx, const std::string& at) {
    FieldReader r(v, &ctx, at);
    r("enabled", c.enabled);
    c.ReadFields(r);
  }

  static void ApplyOverride(const Json& v, Node& instance, ReferenceContext& ctx, const std::string& at) {
    if (!v.is_object()) FieldReader::FailIn(&ctx, at, "expected an override object");
    std::string path, type;
    FieldReader r(v, &ctx, at);
    r("path", path);
    r("type", type);
    Node* target = instance.Find(path);
    if (!target) FieldReader::FailIn(&ctx, Key(at, "path"), "no node at path '" + path + "' in the instance");
    // The first component of the type takes the override and the search ends, so a second one of
    // the same type on that node cannot be reached. An override never adds a component.
    for (auto& c : target->Components()) {
      if (type == c->TypeName()) {
        ReadComponent(v, *c, ctx, at);
        return;
      }
    }
    FieldReader::FailIn(&ctx, Key(at, "type"), "node '" + path + "' has no component '" + type + "'");
  }
};

void CallOnCreated(Node* n) {
  // Children first, so that a parent's OnCreated sees its subtree ready.
  for (auto& ch : n->Children()) CallOnCreated(ch.get());
  for (auto& c : n->Components()) {
    // A failing OnCreated is logged and the remaining components still get their call. Exceptions
    // not derived from std::exception pass through to the caller.
    try {
      c->OnCreated();
    } catch (const std::exception& e) {
      Log::Exception(e);
    }
  }
}

Json WriteVector(Vector3 v) {
  using serialization_detail::FloatToJsonDouble;
  return Json::array({FloatToJsonDouble(v.x), FloatToJsonDouble(v.y), FloatToJsonDouble(v.z)});
}

// Writes the keys that BuildNode reads, so a node property added to one side needs the other too,
// or Clone loses it. An instance is written out flat, with its present components and children and
// no "template" key.
Json WriteNode(const Node& n, const ReferenceContext& ctx) {
  using serialization_detail::FloatToJsonDouble;
  Quaternion q = n.localRotation;
  Json j = Json::object();
  j["name"] = n.Name();
  j["position"] = WriteVector(n.localPosition);
  // Four numbers make ReadRotation take this as a quaternion, with no detour through Euler angles.
  j["rotation"] = Json::array({FloatToJsonDouble(q.x), FloatToJsonDouble(q.y), FloatToJsonDouble(q.z), FloatToJsonDouble(q.w)});
  j["scale"] = WriteVector(n.localScale);
  j["active"] = n.ActiveSelf();
  j["layer"] = n.layer;
  Json comps = Json::array();
  for (auto& c : n.Components()) {
    std::string type = c->TypeName();
    // Left in the document, such a type would make AddComponent fail the whole copy.
    if (type.empty() || !ComponentRegistry::Has(type)) {
      Log::Warning("Clone: a component of an unregistered type on '" + n.Name() + "' is not copied");
      continue;
    }
    FieldWriter w(&ctx);
    c->WriteFields(w);
    Json cj = Json::object();
    cj["type"] = type;
    cj["enabled"] = c->enabled;
    // Fields sit beside "type" and "enabled" in one object, so a component field with either name
    // would replace that entry.
    for (auto& [k, v] : w.Document().items()) cj[k] = v;
    comps.push_back(std::move(cj));
  }
  j["components"] = std::move(comps);
  Json children = Json::array();
  for (auto& ch : n.Children()) children.push_back(WriteNode(*ch, ctx));
  j["children"] = std::move(children);
  return j;
}
}  // namespace

Template::Template(Json doc, std::string f) : document(std::move(doc)), file(std::move(f)) {}

Template Template::Parse(const std::string& text, const std::string& file) {
  return Template(ParseJsonText(text, file), file);
}

std::unique_ptr<Node> Template::Build() const {
  TreeReader reader;
  auto root = reader.BuildDocument(document, file);
  CallOnCreated(root.get());
  return root;
}

Node* Instantiate(const Template& tpl, Node* parent) {
  if (!parent) throw std::invalid_argument("Instantiate: no parent for template '" + tpl.File() + "'");
  TreeReader reader;
  // The tree is complete before AddChild is reached, so a throw while building never touches
  // `parent`. OnCreated comes after attaching, when components can already see their ancestors.
  Node* root = parent->AddChild(reader.BuildDocument(tpl.Document(), tpl.File()));
  CallOnCreated(root);
  return root;
}

Node* Clone(Node* source, Node* parent, bool keepWorldPose) {
  if (!source || !parent) throw std::invalid_argument("Clone: a source and a parent are needed");
  ReferenceContext writeCtx;
  writeCtx.root = source;
  writeCtx.byTreeOrder = true;
  // The subtree is written out before the copy is attached, so `parent` may be `source` itself or
  // lie inside it without the copy containing itself.
  Json doc = WriteNode(*source, writeCtx);
  TreeReader reader;
  reader.livePointers = true;
  std::string file = "clone of '" + source->Name() + "'";
  Node* root = parent->AddChild(reader.BuildDocument(doc, file));
  // Done after attaching, as a world pose depends on the parent, and before OnCreated, so that
  // components see the final placement.
  if (keepWorldPose) {
    root->SetPosition(source->Position());
    root->SetRotation(source->Rotation());
    Vector3 s = source->LossyScale(), ps = parent->LossyScale();
    // Divides world scale by the parent's, per axis: 6 under a parent scaled by 2 gives a local 3.
    // Where the parent's scale is 0 the world value is used undivided.
    root->localScale = {ps.x != 0 ? s.x / ps.x : s.x, ps.y != 0 ? s.y / ps.y : s.y, ps.z != 0 ? s.z / ps.z : s.z};
  }
  CallOnCreated(root);
  return root;
}
