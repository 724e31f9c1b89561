#pragma once
// A node tree described in JSON: names, local transforms, active flags, layers, components
// with their serialised fields, children, and instances of other templates. Instantiate builds
// it under a parent; Clone copies a live subtree through the same form.
//
// Node keys: "name", "position" ([x,y,z] or {"x","y","z"}), "rotation" (3 numbers: Euler
// degrees; 4 numbers or an object with "w": a quaternion), "scale", "active", "layer",
// "components" ([{"type": "Name", ...fields}]), "children" ([node...]).
// "template": "Path" makes the node an instance of another template: its own keys above then
// replace the instance root's, its components and children are added to it, and "overrides"
// ([{"path": "a/b", "type": "Name", ...fields}]) set fields of components inside the instance.
#include <memory>
#include <string>

#include "engine/Node.h"
#include "engine/Serialization.h"

class Template {
 public:
  Template(Json document, std::string file);
  // Parses JSON text; a syntax error raises SerializationError naming `file`.
  static Template Parse(const std::string& text, const std::string& file);

  const Json& Document() const { return document; }
  // Resource path or file name, used in error messages.
  const std::string& File() const { return file; }

  // Builds the tree without a parent and calls OnCreated on it; the caller owns the root.
  std::unique_ptr<Node> Build() const;

 private:
  Json document;
  std::string file;
};

// Builds the template as the last child of `parent`, keeping the template's local placement.
// References inside the tree are resolved first, then OnCreated runs on every component,
// children before their parents and components in order on each node. A malformed template
// raises SerializationError (file, key and reason) and leaves `parent` unchanged. Under an
// inactive parent (or on an inactive node) components hear OnActiveChanged(false) before
// OnCreated.
Node* Instantiate(const Template& tpl, Node* parent);

// Copies `source` and its subtree as the last child of `parent` through the components'
// serialised fields: run-time state starts at the constructors' values, references inside the
// subtree point into the copy and references outside it keep pointing at the original objects.
// The copy keeps the source's local placement, or its world pose when keepWorldPose.
// Components of unregistered types are not copied (logged as a warning).
Node* Clone(Node* source, Node* parent, bool keepWorldPose = false);
