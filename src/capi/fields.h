// Fields of the configurations by the names a host writes them with, as
// "Stages[0].Pairs[1].Peak": a path's parts, the tables that say where a record's numeric
// fields lie and what they can hold, and their reading and writing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "capi/capi.h"

namespace vexal::capi {

struct NumericField {
  enum Kind { U8, U16, I32, U32, F32, F64, Bool, Enum } kind;
  unsigned char* at;  // may lie misaligned: read and write it with memcpy
  double hi;          // the largest value the field takes (integers, enumerations)
};

struct TextField {
  enum Kind { Utf16, Boxed16, Cp1251 } kind;
  void* at;
};

struct Part {
  std::string_view name;
  bool indexed = false;
  long index = 0;
};

// "Stages[0].Pairs[1].Peak" as its parts; VX_E_ARG for anything else.
std::vector<Part> parts_of(std::string_view path);

template <class T>
constexpr NumericField::Kind kind_of() {
  if constexpr (std::is_same_v<T, bool>)
    return NumericField::Bool;
  else if constexpr (std::is_enum_v<T>)
    return NumericField::Enum;
  else if constexpr (std::is_same_v<T, uint8_t>)
    return NumericField::U8;
  else if constexpr (std::is_same_v<T, uint16_t>)
    return NumericField::U16;
  else if constexpr (std::is_same_v<T, int32_t>)
    return NumericField::I32;
  else if constexpr (std::is_same_v<T, uint32_t>)
    return NumericField::U32;
  else if constexpr (std::is_same_v<T, float>)
    return NumericField::F32;
  else {
    static_assert(std::is_same_v<T, double>);
    return NumericField::F64;
  }
}

template <class T>
constexpr double largest() {
  if constexpr (std::is_same_v<T, bool>)
    return 1;
  else if constexpr (std::is_floating_point_v<T>)
    return std::numeric_limits<T>::max();
  else if constexpr (std::is_enum_v<T>)
    return 0;  // each enumeration's entry says
  else
    return double(std::numeric_limits<T>::max());
}

// The largest value of a field the host reads only: the length of a pair's series follows the
// series it hands over.
constexpr double kReadOnly = -1;

// One numeric entry of a record's table: the field's address in a record, its element type
// and how many elements it has (1 for a plain field).
struct Entry {
  std::string_view name;
  NumericField::Kind kind;
  size_t count, width;
  double hi;
  unsigned char* (*at)(void* record);
};

#define VX_PACKED(Rec, f, hi)                                                            \
  Entry {                                                                                \
#f, kind_of < std::remove_all_extents_t < decltype(Rec::f)>>(),                      \
        sizeof(decltype(Rec::f)) / sizeof(std::remove_all_extents_t <decltype(Rec::f)>), \
        sizeof(std::remove_all_extents_t <decltype(Rec::f)>), hi,                        \
        [](void* r) { return static_cast<unsigned char*>(r) + offsetof(Rec, f); }        \
  }
#define VX_FIELD(Rec, f) VX_PACKED(Rec, f, largest<std::remove_all_extents_t<decltype(Rec::f)>>())
// Fields of records that are not packed (the configuration object, a sensor): naturally
// aligned, addressed directly.
#define VX_ALIGNED(Rec, f, hi)                                                             \
  Entry {                                                                                  \
#f, kind_of < std::remove_all_extents_t < decltype(Rec::f)>>(),                        \
        sizeof(decltype(Rec::f)) / sizeof(std::remove_all_extents_t <decltype(Rec::f)>),   \
        sizeof(std::remove_all_extents_t <decltype(Rec::f)>), hi,                          \
        [](void* r) { return reinterpret_cast<unsigned char*>(&static_cast<Rec*>(r)->f); } \
  }

// VX_E_ARG naming the path.
[[noreturn]] void unknown(std::string_view path);
// The index of part p into an array of count elements: VX_E_RANGE beyond it.
long index_in(const Part& p, long count, std::string_view path);

template <size_t N>
NumericField from_table(const Entry (&table)[N], void* record, const Part& p, std::string_view path) {
  for (const Entry& e : table) {
    if (e.name != p.name) continue;
    if (p.indexed != (e.count > 1)) unknown(path);
    const long i = e.count > 1 ? index_in(p, long(e.count), path) : 0;
    return NumericField{e.kind, e.at(record) + size_t(i) * e.width, e.hi};
  }
  unknown(path);
}

// A text field as UTF-8, and set from the host's text.
std::string text_value(const TextField& f);
void set_text_value(const TextField& f, const std::u16string& v);

double get_value(const NumericField& f);
// VX_E_RANGE when the field cannot hold v, VX_E_ARG for a field the host reads only.
void set_value(const NumericField& f, double v, std::string_view path);

// The C functions over a configuration's fields, for a handle H of the given kind whose
// numeric fields numeric(H&, path) and texts text(H&, path) find.
template <class H, class Numeric>
int get_field(const H* c, const char* kind, const char* field, double* value, Numeric numeric) {
  return guarded(Doing::Other, [&] {
    H& h = const_cast<H&>(handle(c, kind));
    need(field, "field");
    need(value, "value");
    *value = get_value(numeric(h, field));
  });
}

template <class H, class Numeric>
int set_field(H* c, const char* kind, const char* field, double value, Numeric numeric) {
  return guarded(Doing::Other, [&] {
    H& h = handle(c, kind);
    need(field, "field");
    set_value(numeric(h, field), value, field);
  });
}

template <class H, class Text>
size_t get_text_field(const H* c, const char* kind, const char* field, char* buf, size_t size, Text text) {
  size_t n = 0;
  guarded(Doing::Other, [&] {
    H& h = const_cast<H&>(handle(c, kind));
    need(field, "field");
    n = copy_text(text_value(text(h, field)), buf, size);
  });
  return n;
}

template <class H, class Text>
int set_text_field(H* c, const char* kind, const char* field, const char* value, Text text) {
  return guarded(Doing::Other, [&] {
    H& h = handle(c, kind);
    need(field, "field");
    need(value, "text");
    set_text_value(text(h, field), text16(value));
  });
}

}  // namespace vexal::capi
