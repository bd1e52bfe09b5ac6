// Property helpers for the configuration records: a binding reaches a field through a
// reference object whose get() gives the record (fields of packed records are read and
// assigned by value) and whose lock every access holds.
#pragma once
#include <type_traits>

#include "common.h"

namespace vexal::py {

// Copies of fixed-size arrays, by address: the arrays of packed records may lie misaligned.
template <class T>
py::array_t<T> array_from(const void* field, size_t n) {
  py::array_t<T> out{py::ssize_t(n)};
  std::memcpy(out.mutable_data(), field, n * sizeof(T));
  return out;
}

template <class T>
void array_into(void* field, size_t n, const py::array& v, const char* name) {
  carray<T> src(v);
  if (src.ndim() != 1 || size_t(src.size()) != n)
    throw py::value_error(std::string(name) + " takes " + std::to_string(n) + " values");
  std::memcpy(field, src.data(), n * sizeof(T));
}

}  // namespace vexal::py

#define VEXAL_TYPE_OF(Ref, name) std::remove_cvref_t<decltype(std::declval<Ref&>().get().name)>

// A numeric or Boolean field.
#define VEXAL_FIELD(Ref, name)                         \
  def_property(                                        \
      #name,                                           \
      [](Ref& r) {                                     \
        auto held = ::vexal::py::hold(r.lock);         \
        return VEXAL_TYPE_OF(Ref, name)(r.get().name); \
      },                                               \
      [](Ref& r, VEXAL_TYPE_OF(Ref, name) v) {         \
        auto held = ::vexal::py::hold(r.lock);         \
        r.get().name = v;                              \
      })

// An enumeration field, as its integer value.
#define VEXAL_ENUM_FIELD(Ref, name)                                    \
  def_property(                                                        \
      #name,                                                           \
      [](Ref& r) {                                                     \
        auto held = ::vexal::py::hold(r.lock);                         \
        return int(r.get().name);                                      \
      },                                                               \
      [](Ref& r, std::underlying_type_t<VEXAL_TYPE_OF(Ref, name)> v) { \
        auto held = ::vexal::py::hold(r.lock);                         \
        r.get().name = VEXAL_TYPE_OF(Ref, name)(v);                    \
      })

// A UTF-16 text, plain or boxed in a packed record.
#define VEXAL_TEXT_FIELD(Ref, name)            \
  def_property(                                \
      #name,                                   \
      [](Ref& r) {                             \
        auto held = ::vexal::py::hold(r.lock); \
        return std::u16string(r.get().name);   \
      },                                       \
      [](Ref& r, const std::u16string& v) {    \
        auto held = ::vexal::py::hold(r.lock); \
        r.get().name = v;                      \
      })

// An 8-bit text of code page 1251.
#define VEXAL_CP1251_FIELD(Ref, name)                  \
  def_property(                                        \
      #name,                                           \
      [](Ref& r) {                                     \
        auto held = ::vexal::py::hold(r.lock);         \
        return ::vexal::py::from_cp1251(r.get().name); \
      },                                               \
      [](Ref& r, const py::str& v) {                   \
        auto held = ::vexal::py::hold(r.lock);         \
        r.get().name = ::vexal::py::to_cp1251(v);      \
      })

// A fixed-size array, as a numpy copy; assigned from as many values.
#define VEXAL_ARRAY_FIELD(Ref, name)                                                                        \
  def_property(                                                                                             \
      #name,                                                                                                \
      [](Ref& r) {                                                                                          \
        auto held = ::vexal::py::hold(r.lock);                                                              \
        using A = VEXAL_TYPE_OF(Ref, name);                                                                 \
        return ::vexal::py::array_from<std::remove_all_extents_t<A>>(                                       \
            static_cast<const void*>(&r.get().name), sizeof(A) / sizeof(std::remove_all_extents_t<A>));     \
      },                                                                                                    \
      [](Ref& r, const py::array& v) {                                                                      \
        auto held = ::vexal::py::hold(r.lock);                                                              \
        using A = VEXAL_TYPE_OF(Ref, name);                                                                 \
        ::vexal::py::array_into<std::remove_all_extents_t<A>>(                                              \
            static_cast<void*>(&r.get().name), sizeof(A) / sizeof(std::remove_all_extents_t<A>), v, #name); \
      })
