// Shared pieces of the Python bindings: text conversions, numpy helpers and the entry points of
// each binding file.
#pragma once
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class TConfig;

namespace vexal::py {

namespace py = pybind11;

// The lock of an object that calls without the interpreter lock use: every call on the object
// (and on the objects that reach into it) holds it, so that no thread changes or frees what
// another one's run reads. Recursive: a notice handler may use the object it was called from.
using ObjectLock = std::shared_ptr<std::recursive_mutex>;
inline ObjectLock new_lock() { return std::make_shared<std::recursive_mutex>(); }
// Takes the lock, waiting without the interpreter lock (its holder may need that for a notice).
std::unique_lock<std::recursive_mutex> hold(const ObjectLock& lock);

// Paths reach the library as UTF-16; str and os.PathLike are accepted.
std::u16string path16(const py::object& path);
// The library's 8-bit texts are code page 1251.
py::str from_cp1251(const std::string& bytes);
std::string to_cp1251(const py::str& text);

// A configuration file read into or written from a configuration object, without the
// interpreter lock.
void load_config(::TConfig* cfg, const py::object& path);
void save_config(::TConfig* cfg, const py::object& path);

// A numpy array that takes over a block made with new[] and releases it with delete[].
template <class T>
py::array_t<T> adopt(T* data, size_t n) {
  py::capsule owner(data, [](void* p) { delete[] static_cast<T*>(p); });
  return py::array_t<T>({py::ssize_t(n)}, {py::ssize_t(sizeof(T))}, data, owner);
}

// A contiguous array of T made from anything numpy converts (copied only when needed).
template <class T>
using carray = py::array_t<T, py::array::c_style | py::array::forcecast>;

// An array of real numbers as a contiguous array of T: integers, Booleans and floats of any
// width and layout are converted; complex numbers, texts and objects raise TypeError naming what.
template <class T>
carray<T> real_values(const py::handle& src, const char* what) {
  py::array a = py::array::ensure(src);
  const char k = a ? a.dtype().kind() : 'O';
  if (!a) PyErr_Clear();
  if (k != 'b' && k != 'i' && k != 'u' && k != 'f')
    throw py::type_error(std::string(what) + " must be an array of real numbers");
  return carray<T>::ensure(a);
}

// A routine's argument of real numbers (see real_values); anything else does not match.
template <class T>
struct real_array {
  carray<T> a;
  operator const py::array&() const { return a; }
  const T* data() const { return a.data(); }
  py::ssize_t size() const { return a.size(); }
  py::ssize_t ndim() const { return a.ndim(); }
  py::ssize_t shape(py::ssize_t i) const { return a.shape(i); }
};

template <class T>
py::array_t<T> copy_of(const T* data, size_t n) {
  py::array_t<T> out{py::ssize_t(n)};
  if (n) std::memcpy(out.mutable_data(), data, n * sizeof(T));
  return out;
}

// A structured dtype of packed fields: (name, format, offset) and the record size.
struct Field {
  const char* name;
  const char* format;
  size_t offset;
};
py::dtype packed_dtype(const std::vector<Field>& fields, size_t itemsize);

void init_errors(py::module_& m);
void init_notices(py::module_& m);
void init_recordings(py::module_& m);
void init_config(py::module_& m);
void init_recording_config(py::module_& m);
void init_gates(py::module_& m);
void init_stream(py::module_& m);
void init_routines(py::module_& m);
void init_stage_analysis(py::module_& m);

}  // namespace vexal::py

namespace pybind11::detail {

template <class T>
struct type_caster<vexal::py::real_array<T>> {
  PYBIND11_TYPE_CASTER(vexal::py::real_array<T>, const_name("numpy.ndarray"));
  bool load(handle src, bool) {
    try {
      value = vexal::py::real_array<T>{vexal::py::real_values<T>(src, "an argument")};
    } catch (const type_error&) {
      return false;
    }
    return true;
  }
  static handle cast(const vexal::py::real_array<T>& src, return_value_policy, handle) {
    return src.a.inc_ref();
  }
};

}  // namespace pybind11::detail
