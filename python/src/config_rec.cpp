// Recording configurations (".rbd"): TCfgRecBlade with its control pairs, per-channel settings
// and the gate set it names.
#include "fields.h"
#include "gates.h"
#include "vexal/cfg_rec.h"
#include "vexal/cfg_stream.h"

namespace vexal::py {

namespace {

// The configuration with what it refers to: the gate set and the gate file name variable.
struct RecordingConfig {
  std::shared_ptr<TAngleGates> gates;
  std::unique_ptr<std::u16string> gate_file = std::make_unique<std::u16string>();
  std::unique_ptr<TCfgRecBlade> cfg;
  ObjectLock lock = new_lock();  // also the gate set's
  TCfgRecBlade& get() { return *cfg; }
};

struct ControlPair {
  std::shared_ptr<RecordingConfig> owner;
  ObjectLock lock;
  bool second;
  TPair4rec& get() { return second ? owner->cfg->Pair2 : owner->cfg->Pair1; }
};

py::array comp_levels(const TCfgRecBlade& c) {
  py::array_t<uint8_t> out({32, 2});
  std::memcpy(out.mutable_data(), static_cast<const void*>(&c.CompLevel[0]), sizeof c.CompLevel);
  return out;
}

}  // namespace

void init_recording_config(py::module_& m) {
  m.def("set_available_channels", &SetAvailableCh, py::arg("count"),
        "Sets the library-wide number of device channels (saved with recording configurations).");
  m.def("available_channels", &GetAvailableCh, "The library-wide number of device channels.");
  py::class_<ControlPair>(m, "ControlPair", "A control pair of the recording configuration.")
      .VEXAL_FIELD(ControlPair, Root)
      .VEXAL_FIELD(ControlPair, Peak)
      .VEXAL_FIELD(ControlPair, Skip)
      .VEXAL_FIELD(ControlPair, OrderChanTacho)
      .VEXAL_FIELD(ControlPair, divisorTacho)
      .VEXAL_FIELD(ControlPair, Diametr)
      .VEXAL_FIELD(ControlPair, AutoScaleY)
      .VEXAL_FIELD(ControlPair, MinY)
      .VEXAL_FIELD(ControlPair, MaxY)
      .VEXAL_FIELD(ControlPair, ShiftTacho);

  py::class_<RecordingConfig, std::shared_ptr<RecordingConfig>>(
      m, "RecordingConfig",
      "A recording configuration (\".rbd\"). RecordingConfig() is the default one, RecordingConfig(path) "
      "the one of a file; gates is the gate set it names (GateFileName), loaded by load_gates().")
      .def(py::init([](const py::object& path) {
             auto r = std::make_shared<RecordingConfig>();
             r->gates.reset(TAngleGatesCreate(u""));
             r->cfg.reset(TCfgRecBladeCreate(r->gates.get(), r->gate_file.get(), "@RECBLD"));
             TCfgRecBladeInitDefault(r->cfg.get());
             if (!path.is_none()) load_config(r->cfg.get(), path);
             return r;
           }),
           py::arg("path") = py::none())
      .def(
          "save",
          [](RecordingConfig& r, const py::object& path) {
            auto held = hold(r.lock);
            save_config(r.cfg.get(), path);
          },
          py::arg("path"))
      .def(
          "load_gates",
          [](RecordingConfig& r) {
            auto held = hold(r.lock);
            load_gate_file(r.gates.get(), TGateMode::New, *r.gate_file);
          },
          "Loads the gate file GateFileName into gates.")
      .def_property_readonly("gates",
                             [](RecordingConfig& r) {
                               return Gates{r.gates, r.lock};
                             })
      .def_property(
          "GateFileName",
          [](RecordingConfig& r) {
            auto held = hold(r.lock);
            return *r.gate_file;
          },
          [](RecordingConfig& r, const std::u16string& v) {
            auto held = hold(r.lock);
            *r.gate_file = v;
          })
      .def_property_readonly("Signature",
                             [](RecordingConfig& r) {
                               auto held = hold(r.lock);
                               return from_cp1251(r.get().Signature);
                             })
      .VEXAL_TEXT_FIELD(RecordingConfig, FileName)
      .VEXAL_TEXT_FIELD(RecordingConfig, PlayFileName)
      .VEXAL_FIELD(RecordingConfig, CountChannel)
      .VEXAL_ARRAY_FIELD(RecordingConfig, Channels)
      .def_property_readonly("Pair1",
                             [](std::shared_ptr<RecordingConfig> r) {
                               auto lock = r->lock;
                               return ControlPair{std::move(r), std::move(lock), false};
                             })
      .def_property_readonly("Pair2",
                             [](std::shared_ptr<RecordingConfig> r) {
                               auto lock = r->lock;
                               return ControlPair{std::move(r), std::move(lock), true};
                             })
      .VEXAL_FIELD(RecordingConfig, CountBlade)
      .VEXAL_FIELD(RecordingConfig, CountImpuls)
      .VEXAL_ARRAY_FIELD(RecordingConfig, Impuls)
      .VEXAL_ARRAY_FIELD(RecordingConfig, OrderBlade)
      .def_property(
          "CompLevel",
          [](RecordingConfig& r) {
            auto held = hold(r.lock);
            return comp_levels(r.get());
          },
          [](RecordingConfig& r, const py::array& v) {
            auto held = hold(r.lock);
            carray<uint8_t> a(v);
            if (a.ndim() != 2 || a.shape(0) != 32 || a.shape(1) != 2)
              throw py::value_error("CompLevel is 32 rows of (KU, KD)");
            std::memcpy(static_cast<void*>(&r.get().CompLevel[0]), a.data(), sizeof r.get().CompLevel);
          },
          "Per channel (KU gain, KD threshold), a 32 x 2 array.")
      .def_property(
          "SensorName",
          [](RecordingConfig& r) {
            auto held = hold(r.lock);
            std::vector<std::u16string> v(std::begin(r.get().SensorName), std::end(r.get().SensorName));
            return v;
          },
          [](RecordingConfig& r, const std::vector<std::u16string>& v) {
            auto held = hold(r.lock);
            if (v.size() != 32) throw py::value_error("SensorName takes 32 names");
            std::copy(v.begin(), v.end(), std::begin(r.get().SensorName));
          })
      .VEXAL_ARRAY_FIELD(RecordingConfig, TypeSensor)
      .VEXAL_TEXT_FIELD(RecordingConfig, Comm)
      .VEXAL_FIELD(RecordingConfig, AxisX)
      .VEXAL_FIELD(RecordingConfig, SizeBuf)
      .VEXAL_FIELD(RecordingConfig, Astop)
      .VEXAL_FIELD(RecordingConfig, Incrmodule)
      .VEXAL_FIELD(RecordingConfig, Astart)
      .VEXAL_FIELD(RecordingConfig, Trace)
      .VEXAL_FIELD(RecordingConfig, aFreq);
}

}  // namespace vexal::py
