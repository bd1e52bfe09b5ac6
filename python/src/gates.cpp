// Angular gate sets and ".gts" files; the gates travel as a numpy structured array.
#include "gates.h"

#include <filesystem>
#include <fstream>

#include "vexal/errors.h"

namespace vexal::py {

py::dtype gate_dtype() {
  return packed_dtype({{"chan", "u1", offsetof(TAngleGate, Chan)},
                       {"tacho_chan", "u1", offsetof(TAngleGate, TachoChan)},
                       {"blade", "u1", offsetof(TAngleGate, Blade)},
                       {"adj_chan", "u1", offsetof(TAngleGate, AdjChan)},
                       {"demon", "u1", offsetof(TAngleGate, demon)},
                       {"marker4", "u1", offsetof(TAngleGate, Marker4)},
                       {"lpillar", "<f4", offsetof(TAngleGate, lpillar)},
                       {"rpillar", "<f4", offsetof(TAngleGate, rpillar)}},
                      sizeof(TAngleGate));
}

// A gate file by its identifier, which the library's reader leaves unchecked: a foreign file
// is refused, and a damaged one raises vexal::ReadError naming it, whatever bound it broke.
void load_gate_file(TAngleGates* set, TGateMode mode, const std::u16string& path) {
  const std::string name = py::str(py::cast(path)).cast<std::string>();
  {
    std::ifstream f(std::filesystem::path(path), std::ios::binary);
    TMyHead head{};
    if (f && !f.read(reinterpret_cast<char*>(&head), sizeof head)) head.IdentLen = 0;
    if (f.is_open()) {
      if (head.IdentLen != 15 || std::memcmp(head.Ident, "Tolm ZOV Gates ", 15) != 0)
        throw vexal::ReadError(name + ": not a gate file");
      // The reader drops a last record cut short; a file that ends inside one is damaged.
      f.seekg(0, std::ios::end);
      const auto size = uint64_t(f.tellg());
      if (size > head.HeadLength && (size - head.HeadLength) % sizeof(TAngleGate) != 0)
        throw vexal::ReadError(name + ": the file ends inside a gate");
    }
  }
  py::gil_scoped_release nogil;
  try {
    TAngleGatesFile2Gates(set, mode, path);
  } catch (const vexal::FileOpenError&) {
    throw;
  } catch (const vexal::InOutError&) {
    throw;
  } catch (const vexal::Error& e) {
    throw vexal::ReadError(name + ": a damaged gate file (" + e.what() + ")");
  }
}

namespace {

py::array gates_array(Gates& g) {
  auto held = hold(g.lock);
  const int32_t n = TAngleGatesGetNGates(g.set.get());
  py::array out(gate_dtype(), std::vector<py::ssize_t>{py::ssize_t(n)});
  auto* dst = static_cast<TAngleGate*>(out.mutable_data());
  for (int32_t i = 0; i < n; ++i) dst[i] = TAngleGatesGetGate(g.set.get(), i);
  return out;
}

// Replaces every gate; the new ones are checked before the set changes.
void set_gates(Gates& g, const py::array& a) {
  auto held = hold(g.lock);
  py::array arr = py::array::ensure(a, py::array::c_style);
  if (!arr || !arr.dtype().equal(gate_dtype()) || arr.ndim() != 1)
    throw py::type_error("gates must be a one-dimensional array of vexal.GATE_DTYPE");
  const auto* src = static_cast<const TAngleGate*>(arr.data());
  for (py::ssize_t i = 0; i < arr.size(); ++i)
    if (src[i].Chan >= TAngleGates::kChannels)
      throw py::value_error("gate " + std::to_string(i) + ": channel " + std::to_string(src[i].Chan) +
                            " is beyond the 24 channels of a gate set");
  for (int32_t i = TAngleGatesGetNGates(g.set.get()); i > 0; --i) TAngleGatesDelete(g.set.get(), i - 1);
  for (py::ssize_t i = 0; i < arr.size(); ++i) TAngleGatesAddGt(g.set.get(), src[i]);
}

// The header's text block: the blade file name, a zero, the free text, padding and "tttt".
std::pair<std::string, std::string> header_parts(const TAngleGates& s) {
  std::string block = s.FpText ? std::string(s.FpText, s.FLText) : std::string();
  size_t zero = block.find('\0');
  if (zero == std::string::npos) return {block, ""};
  std::string text = block.substr(zero + 1);
  if (text.size() >= 4 && text.compare(text.size() - 4, 4, "tttt") == 0) text.resize(text.size() - 4);
  if (!text.empty() && text.back() == '\0') text.pop_back();
  return {block.substr(0, zero), text};
}

}  // namespace

void init_gates(py::module_& m) {
  m.attr("GATE_DTYPE") = gate_dtype();
  py::class_<Gates>(m, "Gates", "An angular gate set of up to 24 channels, stored in \".gts\" files.")
      .def(py::init([](const py::object& path) {
             std::shared_ptr<TAngleGates> set(TAngleGatesCreate(u""));
             if (!path.is_none()) load_gate_file(set.get(), TGateMode::New, path16(path));
             return Gates{set};
           }),
           py::arg("path") = py::none(), "An empty set, or the gates of the file at path.")
      .def(
          "load",
          [](Gates& g, const py::object& path, bool add) {
            auto held = hold(g.lock);
            load_gate_file(g.set.get(), add ? TGateMode::Add : TGateMode::New, path16(path));
          },
          py::arg("path"), py::arg("add") = false, "Loads a gate file; add=True appends its gates.")
      .def(
          "save",
          [](Gates& g, const py::object& path, const std::u16string& bld, const std::u16string& text) {
            auto held = hold(g.lock);
            std::u16string p = path16(path);
            py::gil_scoped_release nogil;
            TAngleGatesGates2File(g.set.get(), p, bld, text);
          },
          py::arg("path"), py::arg("bld_file") = u"", py::arg("text") = u"",
          "Writes the set to path (the extension becomes \".gts\").")
      .def_property("gates", &gates_array, &set_gates, "The gates as an array of GATE_DTYPE (a copy).")
      .def_property_readonly(
          "bld_file",
          [](Gates& g) {
            auto held = hold(g.lock);
            return from_cp1251(header_parts(*g.set).first);
          },
          "The recording file named in the header of the file last loaded.")
      .def_property_readonly(
          "text",
          [](Gates& g) {
            auto held = hold(g.lock);
            return from_cp1251(header_parts(*g.set).second);
          },
          "The free text in the header of the file last loaded.")
      .def_property_readonly("file_name",
                             [](Gates& g) {
                               auto held = hold(g.lock);
                               return g.set->FGateFileName;
                             })
      .def("__len__", [](Gates& g) {
        auto held = hold(g.lock);
        return TAngleGatesGetNGates(g.set.get());
      });
}

}  // namespace vexal::py
