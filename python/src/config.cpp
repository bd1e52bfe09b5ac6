// Measurement configurations (".lfm"): TCfgZov with its stages, pairs and sensors as objects
// whose attributes are the configuration's own fields.
#include "config.h"

#include <algorithm>

#include "fields.h"
#include "vexal/cfg_stream.h"

namespace vexal::py {

namespace {

struct PairRef {
  std::shared_ptr<TCfgZov> cfg;
  ObjectLock lock;
  int s, j;
  TPair& get() { return cfg->Stages[s].Pairs[j]; }
};

struct SensorRef {
  std::shared_ptr<TCfgZov> cfg;
  ObjectLock lock;
  int i;
  TSensor& get() { return cfg->Sensors[i]; }
};

struct TachoRef {
  std::shared_ptr<TCfgZov> cfg;
  ObjectLock lock;
  int s;
  TTachoComb& get() { return cfg->Stages[s].TachoComb; }
};

std::shared_ptr<TCfgZov> new_config() { return std::shared_ptr<TCfgZov>(TCfgZOVCreate("@ZOV")); }

py::array_t<double> matrix(const TMtxDouble& m) {
  return array_from<double>(static_cast<const void*>(&m[0][0]), 32 * 32).reshape({32, 32});
}

void set_matrix(TMtxDouble& m, const py::array& v, const char* name) {
  carray<double> a(v);
  if (a.ndim() != 2 || a.shape(0) != 32 || a.shape(1) != 32)
    throw py::value_error(std::string(name) + " is 32 x 32");
  std::memcpy(&m[0][0], a.data(), sizeof(TMtxDouble));
}

template <class R, class T>
std::vector<R> refs(size_t count, size_t cap, T make) {
  std::vector<R> out;
  for (size_t i = 0; i < std::min(count, cap); ++i) out.push_back(make(int(i)));
  return out;
}

}  // namespace

void init_config(py::module_& m) {
  py::class_<SensorRef>(m, "Sensor", "A sensor of the measurement configuration.")
      .VEXAL_TEXT_FIELD(SensorRef, NameSensor)
      .VEXAL_FIELD(SensorRef, Chan)
      .VEXAL_ENUM_FIELD(SensorRef, TypeSensor);

  py::class_<TachoRef>(m, "TachoComb", "The revolution mark of a stage: divisor 254 = blade signature.")
      .VEXAL_FIELD(TachoRef, divisor)
      .VEXAL_FIELD(TachoRef, sensNumber);

  py::class_<PairRef>(m, "Pair", "A sensor pair of a stage: root and tip sensor and the blade numbering.")
      .VEXAL_TEXT_FIELD(PairRef, NamePair)
      .VEXAL_FIELD(PairRef, Peak)
      .VEXAL_FIELD(PairRef, Root)
      .VEXAL_FIELD(PairRef, SkipBlade)
      .VEXAL_FIELD(PairRef, Base)
      .VEXAL_FIELD(PairRef, TachoShift)
      .VEXAL_FIELD(PairRef, fi)
      .VEXAL_FIELD(PairRef, Checked)
      .VEXAL_ARRAY_FIELD(PairRef, NumberBlade)
      .VEXAL_ARRAY_FIELD(PairRef, Impuls);

  py::class_<StageRef>(m, "Stage", "A rotor stage of the measurement configuration.")
      .VEXAL_TEXT_FIELD(StageRef, NameStage)
      .VEXAL_ENUM_FIELD(StageRef, TypeStage)
      .VEXAL_FIELD(StageRef, Diametr)
      .VEXAL_FIELD(StageRef, FResonance)
      .VEXAL_FIELD(StageRef, CountBlade)
      .VEXAL_FIELD(StageRef, CountPairs)
      .def_property_readonly("TachoComb",
                             [](StageRef& r) {
                               return TachoRef{r.cfg, r.lock, r.s};
                             })
      .VEXAL_FIELD(StageRef, OrderBlade)
      .VEXAL_FIELD(StageRef, KfSigma)
      .VEXAL_FIELD(StageRef, Q)
      .VEXAL_FIELD(StageRef, LimStressResonance)
      .VEXAL_FIELD(StageRef, LimStressStill)
      .VEXAL_FIELD(StageRef, CfResonance)
      .VEXAL_FIELD(StageRef, CfStill)
      .VEXAL_FIELD(StageRef, CountHarm)
      .VEXAL_ARRAY_FIELD(StageRef, OrderHarm)
      .VEXAL_FIELD(StageRef, BIn)
      .VEXAL_FIELD(StageRef, BOut)
      .VEXAL_FIELD(StageRef, f1)
      .def_property_readonly(
          "Pairs",
          [](StageRef& r) {
            auto held = hold(r.lock);
            return refs<PairRef>(r.get().CountPairs, 16, [&](int j) {
              return PairRef{r.cfg, r.lock, r.s, j};
            });
          },
          "The first CountPairs pairs.");

  py::class_<Config>(m, "Config",
                     "A measurement configuration (\".lfm\"). Config() is the default configuration, "
                     "Config(path) the one of a file; attributes are the configuration's fields.")
      .def(py::init([](const py::object& path) {
             Config c{new_config()};
             if (path.is_none()) {
               TCfgZOVInitDefault(c.cfg.get());
             } else {
               load_config(c.cfg.get(), path);
             }
             return c;
           }),
           py::arg("path") = py::none())
      .def(
          "save",
          [](Config& c, const py::object& path) {
            auto held = hold(c.lock);
            save_config(c.cfg.get(), path);
          },
          py::arg("path"), "Writes the configuration file; a failed save leaves an old file intact.")
      .def(
          "load",
          [](Config& c, const py::object& path) {
            auto held = hold(c.lock);
            load_config(c.cfg.get(), path);
          },
          py::arg("path"))
      .def(
          "read_coefficients",
          [](Config& c, bool verbose) {
            auto held = hold(c.lock);
            py::gil_scoped_release nogil;
            ReadKfFromFile(c.get(), verbose);
          },
          py::arg("verbose") = false,
          "Reads the correction coefficient file NmPopravk of a shrouded stage; verbose tells the "
          "operator the table's size.")
      .def_property_readonly("Signature",
                             [](Config& c) {
                               auto held = hold(c.lock);
                               return from_cp1251(c.get().Signature);
                             })
      .VEXAL_TEXT_FIELD(Config, FileName)
      .VEXAL_FIELD(Config, TypeFile)
      .VEXAL_FIELD(Config, CountStage)
      .VEXAL_FIELD(Config, CountSensors)
      .VEXAL_ENUM_FIELD(Config, Mode)
      .VEXAL_FIELD(Config, dN)
      .VEXAL_FIELD(Config, LoTaho)
      .VEXAL_FIELD(Config, HiTaho)
      .VEXAL_FIELD(Config, thNumPoint)
      .VEXAL_FIELD(Config, LoAmpl)
      .VEXAL_FIELD(Config, HiAmpl)
      .VEXAL_FIELD(Config, mgNumPoint)
      .VEXAL_FIELD(Config, Method)
      .VEXAL_FIELD(Config, NomRotation)
      .VEXAL_FIELD(Config, c)
      .def_property(
          "Range",
          [](Config& c) {
            auto held = hold(c.lock);
            const double from = c.get().Range._From, to = c.get().Range._To;  // packed: by value
            return py::make_tuple(from, to);
          },
          [](Config& c, std::pair<double, double> r) {
            auto held = hold(c.lock);
            c.get().Range = TRange{r.first, r.second};
          },
          "Time range of the processing, (from, to) in seconds.")
      .VEXAL_TEXT_FIELD(Config, ReportFile)
      .def_property(
          "Coeff",
          [](Config& c) {
            auto held = hold(c.lock);
            return matrix(c.get().Coeff);
          },
          [](Config& c, const py::array& v) {
            auto held = hold(c.lock);
            set_matrix(c.get().Coeff, v, "Coeff");
          })
      .def_property(
          "Xt",
          [](Config& c) {
            auto held = hold(c.lock);
            return matrix(c.get().Xt);
          },
          [](Config& c, const py::array& v) {
            auto held = hold(c.lock);
            set_matrix(c.get().Xt, v, "Xt");
          })
      .VEXAL_ARRAY_FIELD(Config, Xn)
      .VEXAL_ARRAY_FIELD(Config, Xm)
      .VEXAL_FIELD(Config, n)
      .VEXAL_FIELD(Config, m)
      .VEXAL_FIELD(Config, f2)
      .VEXAL_FIELD(Config, f3)
      .VEXAL_FIELD(Config, f4)
      .VEXAL_FIELD(Config, g1)
      .VEXAL_FIELD(Config, g2)
      .VEXAL_FIELD(Config, g3)
      .VEXAL_FIELD(Config, g4)
      .VEXAL_FIELD(Config, g5)
      .VEXAL_FIELD(Config, h1)
      .VEXAL_FIELD(Config, h4)
      .VEXAL_FIELD(Config, h5)
      .VEXAL_CP1251_FIELD(Config, NmPopravk)
      .VEXAL_CP1251_FIELD(Config, NmSnom)
      .VEXAL_CP1251_FIELD(Config, NmXnom)
      .VEXAL_FIELD(Config, b1)
      .VEXAL_FIELD(Config, b2)
      .VEXAL_CP1251_FIELD(Config, NmSnomFree)
      .VEXAL_FIELD(Config, RunTahoByBlade)
      .VEXAL_TEXT_FIELD(Config, NmSource)
      .VEXAL_TEXT_FIELD(Config, NmTarget)
      .VEXAL_TEXT_FIELD(Config, NmMessage)
      .VEXAL_TEXT_FIELD(Config, NmHolder)
      .VEXAL_TEXT_FIELD(Config, NmGates)
      .VEXAL_FIELD(Config, UseGates)
      .def_property_readonly(
          "Stages",
          [](Config& c) {
            auto held = hold(c.lock);
            return refs<StageRef>(c.get().CountStage, 5, [&](int s) { return StageRef{c.cfg, c.lock, s}; });
          },
          "The first CountStage stages.")
      .def_property_readonly(
          "Sensors",
          [](Config& c) {
            auto held = hold(c.lock);
            return refs<SensorRef>(c.get().CountSensors, 96, [&](int i) {
              return SensorRef{c.cfg, c.lock, i};
            });
          },
          "The first CountSensors sensors.");
}

}  // namespace vexal::py
