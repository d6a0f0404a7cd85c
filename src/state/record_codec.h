// Reading plain records (a vehicle entry, a window entry, a named clip) from
// content: a JSON object whose keys are the record's field names. Included
// only by .cpp files, since it brings the JSON library with it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/codecs.h"

template <class R>
struct RecordField {
  const char* name;
  std::function<std::string(const nlohmann::json&, R&, sky::ReadContext&)> read;
  std::function<void(R&, const R&, const sky::CopyContext&)> copy;
};

template <class R, class V>
RecordField<R> RecordMember(const char* name, V R::*m) {
  return {name, [m](const nlohmann::json& j, R& r, sky::ReadContext& ctx) { return sky::FieldCodec<V>::Read(j, r.*m, ctx); },
          [m](R& d, const R& s, const sky::CopyContext& ctx) { sky::FieldCodec<V>::Copy(d.*m, s.*m, ctx); }};
}

template <class R, const std::vector<RecordField<R>>& (*Fields)()>
struct RecordCodec {
  static std::string Read(const nlohmann::json& j, R& r, sky::ReadContext& ctx) {
    if (!j.is_object()) return sky::codec::Expected("an object", j);
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (it.key() == "comment") continue;
      const RecordField<R>* f = nullptr;
      for (const auto& x : Fields())
        if (it.key() == x.name) f = &x;
      if (!f) return "unknown field \"" + it.key() + "\"";
      std::string err = f->read(it.value(), r, ctx);
      if (!err.empty()) return it.key() + ": " + err;
    }
    return "";
  }
  static void Copy(R& d, const R& s, const sky::CopyContext& ctx) {
    for (const auto& f : Fields()) f.copy(d, s, ctx);
  }
};
