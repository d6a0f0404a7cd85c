/*
 * Keeps one process-wide map from type name to type description, and answers field, method and
 * ancestry queries by walking from a type up its base chain. Entries come from the static
 * registrars that SKY_REGISTER defines, and from Component's first StaticType call.
 */
#include "platform/core/reflection.h"

#include <cassert>
#include <cstdlib>
#include <map>

#include "platform/core/component.h"
#include "platform/core/log.h"

namespace sky {

const char* ArgKindName(ArgKind k) {
  switch (k) {
    case ArgKind::None: return "no argument";
    case ArgKind::Bool: return "bool";
    case ArgKind::Int: return "int";
    case ArgKind::Float: return "float";
    case ArgKind::String: return "string";
    case ArgKind::Object: return "object";
  }
  return "?";
}

namespace {
// Local to the function so that it exists for the first registrar, whatever order the statics of
// different source files are initialised in.
std::map<std::string, TypeInfo*>& Registry() {
  static std::map<std::string, TypeInfo*> r;
  return r;
}
}  // namespace

void TypeInfo::Add(TypeInfo* t) {
  auto [it, added] = Registry().emplace(t->name, t);
  if (added || it->second == t) return;
  // Two types under one name: content could only ever make one of them.
  log::Error("component type name '", t->name, "' is registered twice");
  assert(!"duplicate component type name");
  // Still stops the program where NDEBUG removes the assert.
  std::abort();
}

const TypeInfo* TypeInfo::Find(const std::string& name) {
  auto it = Registry().find(name);
  return it == Registry().end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeInfo::All() {
  std::vector<const TypeInfo*> out;
  for (auto& [n, t] : Registry()) out.push_back(t);
  return out;
}

const FieldInfo* TypeInfo::FindField(const std::string& n) const {
  // The most derived type comes first, so its field hides a base field of the same name.
  for (const TypeInfo* t = this; t; t = t->base)
    for (const FieldInfo& f : t->fields)
      if (f.name == n) return &f;
  return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(const std::string& n) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (const MethodInfo& m : t->methods)
      if (m.name == n) return &m;
  return nullptr;
}

// Compares addresses, which works because each StaticType hands out a single object. A type is
// also itself.
bool TypeInfo::IsA(const TypeInfo& other) const {
  for (const TypeInfo* t = this; t; t = t->base)
    if (t == &other) return true;
  return false;
}

TypeInfo& Component::StaticType() {
  // Component registers itself by hand. Its base stays null, which ends the walks above.
  static TypeInfo* info = [] {
    auto* i = new TypeInfo();
    i->name = "Component";
    TypeInfo::Add(i);
    return i;
  }();
  return *info;
}

}  // namespace sky
