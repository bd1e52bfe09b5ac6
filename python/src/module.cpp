// The extension module vexal._vexal: every binding file registers its part here.
#include "common.h"
#include "vexal/cfg_stream.h"
#include "vexal/version.h"

namespace vexal::py {

std::u16string path16(const py::object& path) {
  py::object s = py::module_::import("os").attr("fspath")(path);
  if (!py::isinstance<py::str>(s)) throw py::type_error("a path must be text");
  return s.cast<std::u16string>();
}

py::str from_cp1251(const std::string& bytes) { return py::bytes(bytes).attr("decode")("cp1251", "replace"); }

std::string to_cp1251(const py::str& text) {
  return text.attr("encode")("cp1251", "replace").cast<std::string>();
}

std::unique_lock<std::recursive_mutex> hold(const ObjectLock& lock) {
  std::unique_lock held(*lock, std::try_to_lock);
  if (held.owns_lock()) return held;
  py::gil_scoped_release nogil;
  held.lock();
  return held;
}

void load_config(::TConfig* cfg, const py::object& path) {
  std::u16string p = path16(path);
  py::gil_scoped_release nogil;
  TConfigLoadFromFile(cfg, p);
}

void save_config(::TConfig* cfg, const py::object& path) {
  std::u16string p = path16(path);
  py::gil_scoped_release nogil;
  TConfigSaveToFile(cfg, p);
}

py::dtype packed_dtype(const std::vector<Field>& fields, size_t itemsize) {
  py::list names, formats, offsets;
  for (const Field& f : fields) {
    names.append(f.name);
    formats.append(f.format);
    offsets.append(f.offset);
  }
  return py::dtype(names, formats, offsets, py::ssize_t(itemsize));
}

}  // namespace vexal::py

PYBIND11_MODULE(_vexal, m) {
  m.doc() = "Bindings of the blade tip timing library libvexal.";
  m.def(
      "library_version", [] { return std::string(vexal::library_version()); },
      "The version of the libvexal that is loaded, \"MAJOR.MINOR\".");
  vexal::py::init_errors(m);
  vexal::py::init_notices(m);
  vexal::py::init_recordings(m);
  vexal::py::init_gates(m);
  vexal::py::init_config(m);
  vexal::py::init_recording_config(m);
  vexal::py::init_stream(m);
  vexal::py::init_routines(m);
  vexal::py::init_stage_analysis(m);
}
