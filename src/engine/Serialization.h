#pragma once
// Serialised fields, declared once per type as `template <class V> void Fields(V& v)` listing
// `v("key", member)`. FieldReader reads JSON into them (absent keys keep the constructor's value,
// unknown keys are ignored); FieldWriter writes them in declaration order.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/Color.h"
#include "engine/Color32.h"
#include "engine/Node.h"
#include "engine/Vector2.h"
#include "engine/Vector4.h"

using Json = nlohmann::ordered_json;

// A malformed document: the message names the file, the key path and the reason.
class SerializationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// How references to nodes and components are written and resolved. Paths are relative to
// `root`; references to objects outside it are kept as live pointers (only in memory, for Clone).
struct ReferenceContext {
  Node* root = nullptr;
  std::string file;
  // Set only while a copy made in memory is read back: live pointers are then trusted. A
  // document from a file can never name an address.
  bool livePointers = false;
  // Writing a copy: the subtree's nodes in depth-first order (parents before children, children
  // in order). References inside it are written as positions in that order, which stay right
  // when siblings share a name, and read back against the copy's own order.
  bool byTreeOrder = false;
  // Deferred resolutions run once the whole tree exists.
  std::vector<std::function<void()>> fixups;
  void Resolve() {
    auto f = std::move(fixups);
    fixups.clear();
    for (auto& fn : f) fn();
  }
  // Position of `n` in the depth-first order of `root`'s subtree, or -1.
  int TreeIndex(const Node* n) const {
    const auto& order = TreeOrder();
    for (size_t i = 0; i < order.size(); ++i)
      if (order[i] == n) return (int)i;
    return -1;
  }
  Node* AtTreeIndex(long i) const {
    const auto& order = TreeOrder();
    return i >= 0 && i < (long)order.size() ? order[(size_t)i] : nullptr;
  }

 private:
  // Built on first use, once the tree is complete.
  const std::vector<Node*>& TreeOrder() const {
    if (treeOrder.empty() && root) Collect(root, treeOrder);
    return treeOrder;
  }
  static void Collect(Node* n, std::vector<Node*>& out) {
    out.push_back(n);
    for (auto& ch : n->Children()) Collect(ch.get(), out);
  }
  mutable std::vector<Node*> treeOrder;
};

class FieldReader;
class FieldWriter;

template <class T>
concept HasFields = requires(T& t, FieldReader& r) { t.Fields(r); };
template <class T>
concept HasCustomJson = requires(T& t, const Json& j, FieldReader& r, FieldWriter& w) {
  t.ReadJson(j, r);
  { std::as_const(t).WriteJson(w) } -> std::same_as<Json>;
};
template <class T>
concept ComponentPointer = std::is_pointer_v<T> && std::is_base_of_v<Component, std::remove_pointer_t<T>>;

namespace serialization_detail {
// Shortest decimal text of a float, stored as the double with that text, so files read "0.1".
inline double FloatToJsonDouble(float f) {
  if (!std::isfinite(f)) return (double)f;
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, f);
  *r.ptr = '\0';
  return std::strtod(buf, nullptr);
}
inline const char* JsonTypeName(const Json& j) { return j.type_name(); }
}  // namespace serialization_detail

// Deepest nesting of arrays and objects that a document may have. Reading and writing a tree
// recurse once per level, so a hostile file with thousands of levels would overflow the stack.
constexpr int kMaxJsonDepth = 256;

// Parses JSON text named `file` (for messages). Any fault (bad syntax, a number beyond the
// double range, nesting deeper than kMaxJsonDepth) raises SerializationError naming the file.
Json ParseJsonText(const std::string& text, const std::string& file);

// Reads one JSON object into Fields(); it refers to `json`, which must outlive it.
class FieldReader {
 public:
  FieldReader(const Json& json, ReferenceContext* context = nullptr, std::string where = "")
      : j(json), ctx(context), where(std::move(where)) {}

  template <class T>
  void operator()(const char* key, T& value) {
    if (!j.is_object()) return;
    auto it = j.find(key);
    if (it == j.end()) return;
    Read(*it, value, where.empty() ? std::string(key) : where + "." + key);
  }

  const Json& Document() const { return j; }
  ReferenceContext* Context() const { return ctx; }
  const std::string& Where() const { return where; }

  [[noreturn]] void Fail(const std::string& at, const std::string& reason) const { FailIn(ctx, at, reason); }
  [[noreturn]] static void FailIn(const ReferenceContext* c, const std::string& at, const std::string& reason) {
    std::string file = c && !c->file.empty() ? c->file + ": " : "";
    throw SerializationError(file + "key '" + at + "': " + reason);
  }

  template <class T>
  void Read(const Json& v, T& out, const std::string& at) {
    if constexpr (std::is_same_v<T, bool>) {
      if (!v.is_boolean()) Expect(at, "a boolean", v);
      out = v.get<bool>();
    } else if constexpr (std::is_enum_v<T>) {
      if (!v.is_number_integer()) Expect(at, "an integer", v);
      out = (T)ReadInteger<std::underlying_type_t<T>>(v, at);
    } else if constexpr (std::is_integral_v<T>) {
      if (!v.is_number()) Expect(at, "an integer", v);
      out = ReadInteger<T>(v, at);
    } else if constexpr (std::is_floating_point_v<T>) {
      if (!v.is_number()) Expect(at, "a number", v);
      if constexpr (std::is_same_v<T, float>) out = ToFloat(v, at);
      else out = (T)v.get<double>();
    } else if constexpr (std::is_same_v<T, std::string>) {
      if (!v.is_string()) Expect(at, "a string", v);
      out = v.get<std::string>();
    } else if constexpr (std::is_same_v<T, Vector2>) {
      ReadFloats(v, at, {"x", "y"}, {&out.x, &out.y});
    } else if constexpr (std::is_same_v<T, Vector3>) {
      ReadFloats(v, at, {"x", "y", "z"}, {&out.x, &out.y, &out.z});
    } else if constexpr (std::is_same_v<T, Vector4>) {
      ReadFloats(v, at, {"x", "y", "z", "w"}, {&out.x, &out.y, &out.z, &out.w});
    } else if constexpr (std::is_same_v<T, Quaternion>) {
      ReadFloats(v, at, {"x", "y", "z", "w"}, {&out.x, &out.y, &out.z, &out.w});
    } else if constexpr (std::is_same_v<T, Color>) {
      ReadFloats(v, at, {"r", "g", "b", "a"}, {&out.r, &out.g, &out.b, &out.a});
    } else if constexpr (std::is_same_v<T, Color32>) {
      float c[4] = {out.r * 1.0f, out.g * 1.0f, out.b * 1.0f, out.a * 1.0f};
      ReadFloats(v, at, {"r", "g", "b", "a"}, {&c[0], &c[1], &c[2], &c[3]});
      for (float f : c)
        if (!(f >= 0 && f <= 255)) Fail(at, "colour channel outside 0..255");
      out = Color32((uint8_t)c[0], (uint8_t)c[1], (uint8_t)c[2], (uint8_t)c[3]);
    } else if constexpr (HasCustomJson<T>) {
      FieldReader sub(v, ctx, at);
      out.ReadJson(v, sub);
    } else if constexpr (HasFields<T>) {
      if (!v.is_object()) Expect(at, "an object", v);
      FieldReader sub(v, ctx, at);
      out.Fields(sub);
    } else if constexpr (std::is_same_v<T, Node*>) {
      ReadNodeRef(v, out, at);
    } else if constexpr (ComponentPointer<T>) {
      ReadComponentRef(v, out, at);
    } else if constexpr (requires { typename T::value_type; out.push_back(std::declval<typename T::value_type>()); }) {
      if (!v.is_array()) Expect(at, "an array", v);
      out.clear();
      for (size_t i = 0; i < v.size(); ++i) {
        out.emplace_back();
        Read(v[i], out.back(), at + "[" + std::to_string(i) + "]");
      }
    } else if constexpr (requires { typename T::mapped_type; out[std::string()]; }) {
      if (!v.is_object()) Expect(at, "an object", v);
      out.clear();
      for (auto& [k, e] : v.items()) Read(e, out[k], at + "." + k);
    } else {
      static_assert(sizeof(T) == 0, "type is not serialisable");
    }
  }

 private:
  // A number outside T's range (or a fraction too large for it) would be an undefined conversion.
  template <class T>
  T ReadInteger(const Json& v, const std::string& at) const {
    using L = std::numeric_limits<T>;
    if (v.is_number_unsigned()) {
      auto u = v.get<uint64_t>();
      if (u > (uint64_t)L::max()) Fail(at, "integer " + v.dump() + " out of range");
      return (T)u;
    }
    if (v.is_number_integer()) {
      auto i = v.get<int64_t>();
      if ((L::is_signed && i < (int64_t)L::min()) || (!L::is_signed && i < 0) ||
          (i > 0 && (uint64_t)i > (uint64_t)L::max()))
        Fail(at, "integer " + v.dump() + " out of range");
      return (T)i;
    }
    double d = std::round(v.get<double>());
    if (!(d >= (double)L::min() && d <= (double)L::max())) Fail(at, "integer " + v.dump() + " out of range");
    return (T)d;
  }
  [[noreturn]] void Expect(const std::string& at, const char* what, const Json& v) const {
    Fail(at, std::string("expected ") + what + ", got " + serialization_detail::JsonTypeName(v));
  }
  // A double beyond the float range would be an undefined conversion. Up to the midpoint above
  // the largest float it rounds to that float: the shortest text of FLT_MAX reads back as such.
  float ToFloat(const Json& v, const std::string& at) const {
    double d = v.get<double>();
    constexpr double kRoundsToMax = 0x1.ffffffp127;
    if (std::fabs(d) > std::numeric_limits<float>::max()) {
      if (!(std::fabs(d) < kRoundsToMax)) Fail(at, "number out of range");
      return std::copysign(std::numeric_limits<float>::max(), (float)(d > 0 ? 1 : -1));
    }
    return (float)d;
  }
  void ReadFloats(const Json& v, const std::string& at, std::initializer_list<const char*> keys,
                  std::initializer_list<float*> outs) {
    if (v.is_array()) {
      if (v.size() != keys.size()) Fail(at, "expected " + std::to_string(keys.size()) + " numbers");
      size_t i = 0;
      for (float* o : outs) {
        if (!v[i].is_number()) Expect(at, "a number", v[i]);
        *o = ToFloat(v[i++], at);
      }
      return;
    }
    if (!v.is_object()) Expect(at, "an object", v);
    auto k = keys.begin();
    for (float* o : outs) {
      auto it = v.find(*k);
      if (it != v.end()) {
        if (!it->is_number()) Expect(at + "." + *k, "a number", *it);
        *o = ToFloat(*it, at + "." + *k);
      }
      ++k;
    }
  }
  // A reference is null, a path string relative to the context's root, or, in a copy made in
  // memory, {"$node": position} inside the copied tree or {"$ptr": address} outside it.
  bool LivePointer(const Json& v, uintptr_t& p, const std::string& at) const {
    if (!v.is_object()) return false;
    auto it = v.find("$ptr");
    if (it == v.end()) return false;
    if (!ctx || !ctx->livePointers || !it->is_number_unsigned()) Fail(at, "an address is not a reference");
    p = it->get<uintptr_t>();
    return true;
  }
  bool TreePosition(const Json& v, long& index, const std::string& at) const {
    if (!v.is_object()) return false;
    auto it = v.find("$node");
    if (it == v.end()) return false;
    if (!ctx || !ctx->livePointers || !ctx->root || !it->is_number_integer()) Fail(at, "expected a node path");
    index = it->get<long>();
    return true;
  }
  void ReadNodeRef(const Json& v, Node*& out, const std::string& at) {
    uintptr_t p;
    long index;
    if (v.is_null()) { out = nullptr; return; }
    if (LivePointer(v, p, at)) { out = reinterpret_cast<Node*>(p); return; }
    if (TreePosition(v, index, at)) {
      ReferenceContext* c = ctx;
      Node** target = &out;
      ctx->fixups.push_back([c, target, index, at]() {
        Node* n = c->AtTreeIndex(index);
        if (!n) FailIn(c, at, "no node at position " + std::to_string(index) + " of the copy");
        *target = n;
      });
      return;
    }
    if (!v.is_string()) Expect(at, "a node path", v);
    if (!ctx || !ctx->root) Fail(at, "node reference outside a template");
    std::string path = v.get<std::string>();
    Node** target = &out;
    ReferenceContext* c = ctx;
    ctx->fixups.push_back([c, target, path, at]() {
      Node* n = c->root->Find(path);
      if (!n) FailIn(c, at, "no node at path '" + path + "'");
      *target = n;
    });
  }
  template <class T>
  void ReadComponentRef(const Json& v, T& out, const std::string& at) {
    using C = std::remove_pointer_t<T>;
    uintptr_t p;
    long index;
    if (v.is_null()) { out = nullptr; return; }
    if (LivePointer(v, p, at)) { out = reinterpret_cast<T>(p); return; }
    if (TreePosition(v, index, at)) {
      auto k = v.find("$component");
      long which = k != v.end() && k->is_number_integer() ? k->get<long>() : 0;
      ReferenceContext* c = ctx;
      T* target = &out;
      ctx->fixups.push_back([c, target, index, which, at]() {
        Node* n = c->AtTreeIndex(index);
        if (!n) FailIn(c, at, "no node at position " + std::to_string(index) + " of the copy");
        auto all = n->GetComponents<C>();
        if (which < 0 || which >= (long)all.size())
          FailIn(c, at, "node '" + n->Name() + "' has no component of the referenced type");
        *target = all[(size_t)which];
      });
      return;
    }
    if (!v.is_string()) Expect(at, "a component path", v);
    if (!ctx || !ctx->root) Fail(at, "component reference outside a template");
    std::string path = v.get<std::string>();
    T* target = &out;
    ReferenceContext* c = ctx;
    ctx->fixups.push_back([c, target, path, at]() {
      Node* n = c->root->Find(path);
      if (!n) FailIn(c, at, "no node at path '" + path + "'");
      C* comp = n->GetComponent<C>();
      if (!comp) FailIn(c, at, "node '" + path + "' has no component of the referenced type");
      *target = comp;
    });
  }

  const Json& j;
  ReferenceContext* ctx;
  std::string where;
};

// Writes Fields() into a JSON object. JSON has no infinities or NaN, and the reader would refuse
// whatever stood for them, so such a number raises SerializationError (naming the key) instead of
// being written: the caller keeps its previous, readable text. Copies made in memory are exempt.
class FieldWriter {
 public:
  explicit FieldWriter(const ReferenceContext* context = nullptr, std::string where = "")
      : ctx(context), where(std::move(where)), j(Json::object()) {}

  template <class T>
  void operator()(const char* key, const T& value) {
    j[key] = Write(value, where.empty() ? std::string(key) : where + "." + key);
  }
  Json& Document() { return j; }
  const ReferenceContext* Context() const { return ctx; }

  template <class T>
  Json Write(const T& v, const std::string& at = "") const {
    // A copy made in memory (Clone) is never written out: it copies such numbers as they are.
    const bool inMemory = ctx && ctx->byTreeOrder;
    if constexpr (std::is_floating_point_v<T>) {
      if (!std::isfinite(v) && !inMemory) FailNotFinite(at);
    } else if constexpr (std::is_same_v<T, Vector2> || std::is_same_v<T, Vector3> || std::is_same_v<T, Vector4> ||
                         std::is_same_v<T, Quaternion> || std::is_same_v<T, Color>) {
      Json o = WriteValue(v, at);
      if (inMemory) return o;
      for (auto& [k, e] : o.items())
        if (!std::isfinite(e.template get<double>())) FailNotFinite(at + "." + k);
      return o;
    }
    return WriteValue(v, at);
  }

 private:
  template <class T>
  Json WriteValue(const T& v, const std::string& at) const {
    using serialization_detail::FloatToJsonDouble;
    if constexpr (std::is_same_v<T, bool>) {
      return v;
    } else if constexpr (std::is_enum_v<T>) {
      return (std::underlying_type_t<T>)v;
    } else if constexpr (std::is_integral_v<T>) {
      return v;
    } else if constexpr (std::is_same_v<T, float>) {
      return FloatToJsonDouble(v);
    } else if constexpr (std::is_same_v<T, double>) {
      return v;
    } else if constexpr (std::is_same_v<T, std::string>) {
      return v;
    } else if constexpr (std::is_same_v<T, Vector2>) {
      return Json{{"x", FloatToJsonDouble(v.x)}, {"y", FloatToJsonDouble(v.y)}};
    } else if constexpr (std::is_same_v<T, Vector3>) {
      return Json{{"x", FloatToJsonDouble(v.x)}, {"y", FloatToJsonDouble(v.y)}, {"z", FloatToJsonDouble(v.z)}};
    } else if constexpr (std::is_same_v<T, Vector4> || std::is_same_v<T, Quaternion>) {
      return Json{{"x", FloatToJsonDouble(v.x)},
                  {"y", FloatToJsonDouble(v.y)},
                  {"z", FloatToJsonDouble(v.z)},
                  {"w", FloatToJsonDouble(v.w)}};
    } else if constexpr (std::is_same_v<T, Color>) {
      return Json{{"r", FloatToJsonDouble(v.r)},
                  {"g", FloatToJsonDouble(v.g)},
                  {"b", FloatToJsonDouble(v.b)},
                  {"a", FloatToJsonDouble(v.a)}};
    } else if constexpr (std::is_same_v<T, Color32>) {
      return Json{{"r", v.r}, {"g", v.g}, {"b", v.b}, {"a", v.a}};
    } else if constexpr (HasCustomJson<T>) {
      FieldWriter sub(ctx, at);
      return v.WriteJson(sub);
    } else if constexpr (HasFields<T>) {
      FieldWriter sub(ctx, at);
      const_cast<T&>(v).Fields(sub);
      return sub.j;
    } else if constexpr (std::is_same_v<T, Node*>) {
      return NodeRef(v);
    } else if constexpr (ComponentPointer<T>) {
      if (!v) return nullptr;
      Node* n = v->GetNode();
      if (ctx && ctx->byTreeOrder && n) {
        if (int i = ctx->TreeIndex(n); i >= 0) {
          // Which of the node's components of the field's type, in case it has several.
          auto all = n->template GetComponents<std::remove_cv_t<std::remove_pointer_t<T>>>();
          long which = std::find(all.begin(), all.end(), v) - all.begin();
          return Json{{"$node", i}, {"$component", which}};
        }
      }
      std::string path;
      if (ctx && ctx->root && n && n->PathFrom(ctx->root, path)) return path;
      return Json{{"$ptr", reinterpret_cast<uintptr_t>(v)}};
    } else if constexpr (requires { typename T::value_type; v.begin(); v.size(); } &&
                         !requires { typename T::mapped_type; }) {
      Json a = Json::array();
      size_t i = 0;
      for (auto& e : v) a.push_back(Write(e, at + "[" + std::to_string(i++) + "]"));
      return a;
    } else if constexpr (requires { typename T::mapped_type; }) {
      Json o = Json::object();
      for (auto& [k, e] : v) o[k] = Write(e, at + "." + k);
      return o;
    } else {
      static_assert(sizeof(T) == 0, "type is not serialisable");
    }
  }

  [[noreturn]] static void FailNotFinite(const std::string& at) {
    throw SerializationError("key '" + at + "': a number that is not finite cannot be written");
  }
  Json NodeRef(Node* n) const {
    if (!n) return nullptr;
    if (ctx && ctx->byTreeOrder)
      if (int i = ctx->TreeIndex(n); i >= 0) return Json{{"$node", i}};
    std::string path;
    if (ctx && ctx->root && n->PathFrom(ctx->root, path)) return path;
    return Json{{"$ptr", reinterpret_cast<uintptr_t>(n)}};
  }

  const ReferenceContext* ctx;
  std::string where;
  Json j;
};

// Convenience: a value with Fields() to JSON and back.
template <HasFields T>
Json ToJson(const T& value) {
  FieldWriter w;
  const_cast<T&>(value).Fields(w);
  return w.Document();
}
template <HasFields T>
void FromJson(const Json& j, T& value, const std::string& where = "") {
  FieldReader r(j, nullptr, where);
  value.Fields(r);
}
