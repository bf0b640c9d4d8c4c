// Field tables: the JSON form of a record, written once.
//
// A record R gets its JSON form from a specialisation of RecordTable<R> that
// lists its fields (key, member, whether required, when left out on write).
// The defaults are R's default member initialisers. One reader and one writer
// walk the table, so the object form, the array form (fields in declaration
// order), unknown keys (skipped), keys given twice (an error), missing
// required keys (an error naming the first one) and the nesting limit are
// handled in one place.
//
//   template <> struct RecordTable<UserWord> {
//     static constexpr std::string_view kName = "UserWord";
//     static constexpr bool kStrictArray = false;  // short arrays: defaults
//     static std::span<const FieldDef<UserWord>> fields();
//   };
//   ... fields() { static const FieldDef<UserWord> k[] = {
//         field<&UserWord::id>("id"),
//         field<&UserWord::roman>("roman", kRequired), ...}; return k; }
#pragma once

#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/src/base/json.h"

namespace kiv::core::json {

// A record nests at most this many levels of arrays and objects, counting its
// own object.
inline constexpr int kMaxDepth = 127;

Error type_error(const Value& v, std::string_view expected);
Error depth_error(const Value& v);

template <class T, class Enable = void>
struct Codec;

// Named values: specialise EnumNames<E> with `static constexpr
// std::array<std::string_view, N> kNames` in member order.
template <class E>
struct EnumNames;

template <class R>
struct RecordTable;

template <class R>
concept IsRecord = requires { RecordTable<R>::kName; };

template <class R>
struct FieldDef {
  std::string_view key;
  bool required = false;
  Status (*read)(const Value&, R&, int depth) = nullptr;
  void (*write)(Writer&, const R&) = nullptr;
  bool (*omit)(const R&) = nullptr;  // left out on write when true
};

inline constexpr bool kRequired = true;
inline constexpr bool kOptional = false;

namespace detail {
template <class M>
struct MemberTraits;
template <class R, class T>
struct MemberTraits<T R::*> {
  using Record = R;
  using Type = T;
};
}  // namespace detail

template <auto Member>
constexpr FieldDef<typename detail::MemberTraits<decltype(Member)>::Record> field(
    std::string_view key, bool required = kOptional,
    bool (*omit)(const typename detail::MemberTraits<decltype(Member)>::Record&) = nullptr) {
  using R = typename detail::MemberTraits<decltype(Member)>::Record;
  using T = typename detail::MemberTraits<decltype(Member)>::Type;
  return FieldDef<R>{
      key, required,
      [](const Value& v, R& r, int depth) -> Status { return Codec<T>::read(v, r.*Member, depth); },
      [](Writer& w, const R& r) { Codec<T>::write(w, r.*Member); }, omit};
}

// A member of a record held inside the outer record but written flat, beside
// the outer record's own members: nested_field<&Row::word, &Word::en>("en").
template <auto Outer, auto Inner>
constexpr FieldDef<typename detail::MemberTraits<decltype(Outer)>::Record> nested_field(
    std::string_view key, bool required = kOptional,
    bool (*omit)(const typename detail::MemberTraits<decltype(Outer)>::Record&) = nullptr) {
  using R = typename detail::MemberTraits<decltype(Outer)>::Record;
  using T = typename detail::MemberTraits<decltype(Inner)>::Type;
  return FieldDef<R>{
      key, required,
      [](const Value& v, R& r, int depth) -> Status {
        return Codec<T>::read(v, (r.*Outer).*Inner, depth);
      },
      [](Writer& w, const R& r) { Codec<T>::write(w, (r.*Outer).*Inner); }, omit};
}

// Reads a nested value of a container; `depth` is the level of the container.
inline Status enter(const Value& v, int depth) {
  if (depth + 1 > kMaxDepth) return depth_error(v);
  return {};
}

template <class R>
Status read_record(const Value& v, R& out, int depth) {
  using Table = RecordTable<R>;
  const auto fields = Table::fields();
  if (!v.is_object() && !v.is_array()) {
    return type_error(v, std::string("struct ") + std::string(Table::kName));
  }
  if (Status st = enter(v, depth); !st) return st;
  R rec{};
  if (v.is_object()) {
    std::vector<bool> seen(fields.size(), false);
    for (const auto& [key, member] : v.members) {
      size_t f = 0;
      while (f < fields.size() && fields[f].key != key) ++f;
      if (f == fields.size()) continue;  // not ours: skipped
      if (seen[f]) return error_at("duplicate field `" + key + "`", member.end);
      seen[f] = true;
      if (Status st = fields[f].read(member, rec, depth + 1); !st) return st;
    }
    for (size_t f = 0; f < fields.size(); ++f) {
      if (fields[f].required && !seen[f]) {
        return error_at("missing field `" + std::string(fields[f].key) + "`", v.end);
      }
    }
  } else {
    if (v.items.size() > fields.size()) return error_at("trailing characters", v.end);
    for (size_t f = 0; f < v.items.size(); ++f) {
      if (Status st = fields[f].read(v.items[f], rec, depth + 1); !st) return st;
    }
    for (size_t f = v.items.size(); f < fields.size(); ++f) {
      if (Table::kStrictArray || fields[f].required) {
        return error_at("invalid length " + std::to_string(v.items.size()) + ", expected struct " +
                            std::string(Table::kName) + " with " + std::to_string(fields.size()) +
                            " elements",
                        v.end);
      }
    }
  }
  out = std::move(rec);
  return {};
}

// Writes the record's members into an object the caller has opened, so that
// a record can be written with further members after its own.
template <class R>
void write_fields(Writer& w, const R& r) {
  for (const auto& f : RecordTable<R>::fields()) {
    if (f.omit && f.omit(r)) continue;
    w.key(f.key);
    f.write(w, r);
  }
}

template <class R>
void write_record(Writer& w, const R& r) {
  w.begin_object();
  write_fields(w, r);
  w.end_object();
}

// Reads one whole text as the value T (a record, a list of records, ...).
template <class T>
Result<T> read_text(std::string_view text) {
  Result<Value> parsed = parse(text);
  if (!parsed) return parsed.take_error();
  T out{};
  if (Status st = Codec<T>::read(*parsed, out, 0); !st) return st.error();
  return out;
}

template <class T>
std::string write_text(const T& value, Form form = Form::Compact) {
  Writer w(form);
  Codec<T>::write(w, value);
  return w.take();
}

// ---- Codecs ----

template <IsRecord R>
struct Codec<R> {
  static Status read(const Value& v, R& out, int depth) { return read_record(v, out, depth); }
  static void write(Writer& w, const R& r) { write_record(w, r); }
};

template <>
struct Codec<std::string> {
  static Status read(const Value& v, std::string& out, int) {
    if (!v.is_string()) return type_error(v, "a string");
    out = v.string;
    return {};
  }
  static void write(Writer& w, const std::string& s) { w.string(s); }
};

template <>
struct Codec<bool> {
  static Status read(const Value& v, bool& out, int) {
    if (v.type != Type::Bool) return type_error(v, "a boolean");
    out = v.boolean;
    return {};
  }
  static void write(Writer& w, bool b) { w.boolean(b); }
};

template <>
struct Codec<double> {
  static Status read(const Value& v, double& out, int) {
    if (!v.is_number()) return type_error(v, "f64");
    out = v.number;
    return {};
  }
  static void write(Writer& w, double d) { w.number(d); }
};

// Widths and other small measures kept as float; written as the double of
// the same value.
template <>
struct Codec<float> {
  static Status read(const Value& v, float& out, int) {
    if (!v.is_number()) return type_error(v, "f32");
    out = static_cast<float>(v.number);
    return {};
  }
  static void write(Writer& w, float f) { w.number(static_cast<double>(f)); }
};

Error integer_range_error(const Value& v, std::string_view expected);

template <std::integral I>
  requires(!std::same_as<I, bool>)
struct Codec<I> {
  static constexpr std::string_view expected() {
    if constexpr (std::is_signed_v<I>) return sizeof(I) == 8 ? "i64" : "i32";
    else return sizeof(I) == 8 ? "u64" : (sizeof(I) == 4 ? "u32" : "u16");
  }
  static Status read(const Value& v, I& out, int) {
    if (v.type != Type::Integer) return type_error(v, expected());
    if (v.negative) {
      if constexpr (std::is_signed_v<I>) {
        if (v.magnitude - 1 > static_cast<uint64_t>(std::numeric_limits<I>::max())) {
          return integer_range_error(v, expected());
        }
        out = static_cast<I>(-static_cast<I>(v.magnitude - 1) - 1);
        return {};
      } else {
        return integer_range_error(v, expected());
      }
    }
    if (v.magnitude > static_cast<uint64_t>(std::numeric_limits<I>::max())) {
      return integer_range_error(v, expected());
    }
    out = static_cast<I>(v.magnitude);
    return {};
  }
  static void write(Writer& w, I i) {
    if constexpr (std::is_signed_v<I>) w.integer(i);
    else w.unsigned_integer(i);
  }
};

template <class T>
struct Codec<std::optional<T>> {
  static Status read(const Value& v, std::optional<T>& out, int depth) {
    if (v.is_null()) {
      out.reset();
      return {};
    }
    T inner{};
    if (Status st = Codec<T>::read(v, inner, depth); !st) return st;
    out = std::move(inner);
    return {};
  }
  static void write(Writer& w, const std::optional<T>& o) {
    if (o) Codec<T>::write(w, *o);
    else w.null();
  }
};

template <class T>
struct Codec<std::vector<T>> {
  static Status read(const Value& v, std::vector<T>& out, int depth) {
    if (!v.is_array()) return type_error(v, "a sequence");
    if (Status st = enter(v, depth); !st) return st;
    std::vector<T> items;
    items.reserve(v.items.size());
    for (const Value& item : v.items) {
      T t{};
      if (Status st = Codec<T>::read(item, t, depth + 1); !st) return st;
      items.push_back(std::move(t));
    }
    out = std::move(items);
    return {};
  }
  static void write(Writer& w, const std::vector<T>& items) {
    w.begin_array();
    for (const T& t : items) Codec<T>::write(w, t);
    w.end_array();
  }
};

// Sets of texts are arrays; a repeated string collapses into one member.
template <class Set>
struct SetCodec {
  static Status read(const Value& v, Set& out, int depth) {
    if (!v.is_array()) return type_error(v, "a sequence");
    if (Status st = enter(v, depth); !st) return st;
    Set items;
    for (const Value& item : v.items) {
      typename Set::value_type t{};
      if (Status st = Codec<typename Set::value_type>::read(item, t, depth + 1); !st) return st;
      items.insert(std::move(t));
    }
    out = std::move(items);
    return {};
  }
  static void write(Writer& w, const Set& items) {
    w.begin_array();
    for (const auto& t : items) Codec<typename Set::value_type>::write(w, t);
    w.end_array();
  }
};
template <class T>
struct Codec<std::set<T>> : SetCodec<std::set<T>> {};
template <class T>
struct Codec<std::unordered_set<T>> : SetCodec<std::unordered_set<T>> {};

// Maps from text: a key given twice keeps its later value.
template <class Map>
struct MapCodec {
  using Mapped = typename Map::mapped_type;
  static Status read(const Value& v, Map& out, int depth) {
    if (!v.is_object()) return type_error(v, "a map");
    if (Status st = enter(v, depth); !st) return st;
    Map items;
    for (const auto& [k, item] : v.members) {
      Mapped m{};
      if (Status st = Codec<Mapped>::read(item, m, depth + 1); !st) return st;
      items.insert_or_assign(k, std::move(m));
    }
    out = std::move(items);
    return {};
  }
  static void write(Writer& w, const Map& items) {
    w.begin_object();
    for (const auto& [k, m] : items) {
      w.key(k);
      Codec<Mapped>::write(w, m);
    }
    w.end_object();
  }
};
template <class T>
struct Codec<std::map<std::string, T>> : MapCodec<std::map<std::string, T>> {};
template <class T>
struct Codec<std::unordered_map<std::string, T>> : MapCodec<std::unordered_map<std::string, T>> {};

template <class A, class B>
struct Codec<std::pair<A, B>> {
  static Status read(const Value& v, std::pair<A, B>& out, int depth) {
    if (!v.is_array()) return type_error(v, "a tuple of size 2");
    if (Status st = enter(v, depth); !st) return st;
    if (v.items.size() != 2) {
      return error_at("invalid length " + std::to_string(v.items.size()) + ", expected a tuple of size 2",
                      v.end);
    }
    std::pair<A, B> p{};
    if (Status st = Codec<A>::read(v.items[0], p.first, depth + 1); !st) return st;
    if (Status st = Codec<B>::read(v.items[1], p.second, depth + 1); !st) return st;
    out = std::move(p);
    return {};
  }
  static void write(Writer& w, const std::pair<A, B>& p) {
    w.begin_array();
    Codec<A>::write(w, p.first);
    Codec<B>::write(w, p.second);
    w.end_array();
  }
};

Error unknown_variant(const Value& v, std::string_view name, std::span<const std::string_view> names);

// A named value: its name as a string, or an object whose one key is the
// name and whose value is null.
template <class E>
  requires std::is_enum_v<E>
struct Codec<E> {
  static Status read(const Value& v, E& out, int depth) {
    const auto& names = EnumNames<E>::kNames;
    const std::string* name = nullptr;
    if (v.is_string()) {
      name = &v.string;
    } else if (v.is_object() && v.members.size() == 1) {
      if (Status st = enter(v, depth); !st) return st;
      name = &v.members[0].first;
    } else {
      return type_error(v, "a name or an object with one name");
    }
    size_t i = 0;
    while (i < names.size() && names[i] != *name) ++i;
    if (i == names.size()) return unknown_variant(v, *name, names);
    if (v.is_object() && !v.members[0].second.is_null()) {
      return type_error(v.members[0].second, "null");
    }
    out = static_cast<E>(i);
    return {};
  }
  static void write(Writer& w, E e) { w.string(EnumNames<E>::kNames[static_cast<size_t>(e)]); }
};

template <class E>
std::string_view enum_name(E e) {
  return EnumNames<E>::kNames[static_cast<size_t>(e)];
}

// A generic value inside a record. Its objects are maps: they are kept in
// byte order of their keys, and a key given twice keeps its later value. The
// nesting limit counts its levels with the record's.
Status read_generic(const Value& v, Value& out, int depth);

template <>
struct Codec<Value> {
  static Status read(const Value& v, Value& out, int depth) { return read_generic(v, out, depth); }
  static void write(Writer& w, const Value& v) { w.value(v); }
};

}  // namespace kiv::core::json
