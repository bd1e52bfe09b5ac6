// TOLM recordings and DUVA files through the data-file facade: passports, channel values
// straight into numpy arrays, and new channels from numpy arrays.
#include <chrono>

#include "common.h"
#include "vexal/datafile.h"

namespace vexal::py {

namespace {

class Recording {
 public:
  Recording(const py::object& path, bool writable) {
    std::u16string p = path16(path);
    py::gil_scoped_release nogil;
    f_.reset(TDataFCreate(p, writable ? 2 : 0));
  }
  Recording(const py::object& path, const std::u16string& product, const std::u16string& test, bool duva) {
    std::u16string p = path16(path);
    py::gil_scoped_release nogil;
    f_.reset(TDataFCreateNew(p, product, test, duva ? ftUsm : ftTolm, 2, 0, 0.0f));
  }

  // Every call holds the recording's lock, reads and appends without the interpreter lock too:
  // close() waits for them, and a call after it finds the recording closed.
  TDataF& file() {
    if (!f_) throw py::value_error("the recording is closed");
    return *f_;
  }
  void close() {
    auto held = hold(lock_);
    batch_.reset();
    f_.reset();
  }

  // The channels added until end_batch reach the disk with one save there (commit) or not at
  // all; a failed commit discards them too.
  void begin_batch() {
    auto held = hold(lock_);
    TDataF& f = file();
    if (batch_) throw py::value_error("the recording already has an open batch");
    batch_ = std::make_unique<vexal::DataFBatch>(&f);
  }
  void end_batch(bool commit) {
    auto held = hold(lock_);
    file();
    if (!batch_) throw py::value_error("the recording has no open batch");
    std::unique_ptr<vexal::DataFBatch> b = std::move(batch_);
    py::gil_scoped_release nogil;
    if (commit) b->Commit();
  }
  bool closed() {
    auto held = hold(lock_);
    return !f_;
  }
  std::unique_lock<std::recursive_mutex> lock() { return hold(lock_); }
  std::u16string title(std::u16string TDataF::*field) {
    auto held = hold(lock_);
    return file().*field;
  }

  py::dict passport(int32_t i) {
    auto held = hold(lock_);
    TDataF& f = file();
    check(i);
    const TPassp& p = f.Passp[size_t(i)];
    py::dict d;
    d["name"] = from_cp1251(p.ParName);
    d["char_name"] = from_cp1251(p.CharName);
    d["units"] = from_cp1251(p.YUnits);
    d["x_units"] = from_cp1251(p.XUnits);
    d["freq"] = p.Freq;
    d["k0"] = p.K0;
    d["k1"] = p.K1;
    d["length"] = p.Length;
    d["format_y"] = p.FormatY;
    d["format_x"] = p.FormatX;
    d["tn"] = p.Tn;
    d["tk"] = p.Tk;
    d["hard_chan"] = p.HardChan;
    d["hard_id"] = p.HardId;
    return d;
  }

  // Values (and X values when asked and present) as the facade makes them: the arrays it
  // allocates become the numpy arrays' buffers.
  template <class Y, class X>
  py::tuple read(int32_t i, bool want_x) {
    auto held = hold(lock_);
    TDataF& f = file();
    check(i);
    Y* y = nullptr;
    // The 64-bit reader fills X only when its X slot is set on entry; a slot that still holds
    // the marker afterwards means the channel has no X file.
    X marker{};
    X* x = want_x ? &marker : nullptr;
    int32_t n;
    {
      py::gil_scoped_release nogil;
      if constexpr (std::is_same_v<Y, float>)
        n = TDataFGet2ForeignSnglBuff1(&f, i, y, x, nullptr);
      else
        n = TDataFGet2ForeignDblBuff(&f, i, y, x, nullptr);
    }
    py::array_t<Y> ys = adopt(y, size_t(n));
    py::object xs = py::none();
    if (x && x != &marker) xs = adopt(x, size_t(n));
    double lo = f.Mnmm[size_t(i)], hi = f.Mxmm[size_t(i)];
    return py::make_tuple(ys, xs, lo, hi);
  }

  // The C++ read alone, for the benchmark's comparison: seconds of one facade read.
  double cpp_read_seconds(int32_t i, bool dbl) {
    auto held = hold(lock_);
    TDataF& f = file();
    check(i);
    py::gil_scoped_release nogil;
    auto t0 = std::chrono::steady_clock::now();
    if (dbl) {
      double *y = nullptr, *x = nullptr;
      TDataFGet2ForeignDblBuff(&f, i, y, x, nullptr);
      delete[] y;
    } else {
      float *y = nullptr, *x = nullptr;
      TDataFGet2ForeignSnglBuff1(&f, i, y, x, nullptr);
      delete[] y;
      delete[] x;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }

  void add(const std::u16string& name, const py::array& values, const py::object& x, float freq,
           const std::u16string& units, const std::u16string& x_units, const std::u16string& char_name,
           float k0, float k1) {
    auto held = hold(lock_);
    TDataF& f = file();
    if (values.ndim() != 1) throw py::value_error("values must be one-dimensional");
    py::array y = values;
    const char16_t* fy = format_name(y);
    py::array xs;
    const char16_t* fx = u"uniform";
    if (!x.is_none()) {
      if (f.FormType == ftUsm) throw py::value_error("a DUVA file has no X values");
      xs = py::array::ensure(x, py::array::c_style);
      if (!xs) throw py::type_error("x must be an array of real numbers");
      const char xk = xs.dtype().kind();
      if (xk != 'b' && xk != 'i' && xk != 'u' && xk != 'f') throw py::type_error("x must be real numbers");
      if (xs.ndim() != 1 || xs.size() != y.size()) throw py::value_error("x must match values");
      if (xk != 'f' || (xs.dtype().itemsize() != 4 && xs.dtype().itemsize() != 8))
        xs = py::array_t<double, py::array::c_style | py::array::forcecast>(xs);
      fx = format_name(xs);
    }
    if (y.size() > INT32_MAX) throw py::value_error("too many values for one channel");
    const void* px = xs ? xs.data() : nullptr;
    py::gil_scoped_release nogil;
    TDataFAddBuffer(&f, int32_t(y.size()), fy, fx, y.data(), px, name, char_name, units, x_units, freq, 0, k0,
                    k1, nullptr);
  }

  void remove(int32_t i) {
    auto held = hold(lock_);
    TDataF& f = file();
    check(i);
    TDataFDeletePar(&f, i);
  }

 private:
  void check(int32_t i) {
    if (i < 0 || i >= int32_t(file().Passp.size())) throw py::index_error("no channel " + std::to_string(i));
  }
  // The format name of an array's element type; other types are converted first (to float64
  // unless said otherwise).
  static const char16_t* format_name(py::array& a) {
    py::dtype d = a.dtype();
    const char k = d.kind();
    if (k != 'b' && k != 'i' && k != 'u' && k != 'f') throw py::type_error("values must be real numbers");
    a = py::array::ensure(a, py::array::c_style);
    if (k == 'f' && d.itemsize() == 4) return u"single";
    if (k == 'f' && d.itemsize() == 8) return u"double";
    if (k == 'i' && d.itemsize() == 2) return u"int";
    if (k == 'i' && d.itemsize() == 1) return u"byte";
    // Bytes are signed in both formats: unsigned ones travel as 16-bit integers.
    if (k == 'u' && d.itemsize() == 1) {
      a = py::array_t<int16_t, py::array::c_style | py::array::forcecast>(a);
      return u"int";
    }
    a = py::array_t<double, py::array::c_style | py::array::forcecast>(a);
    return u"double";
  }

  std::unique_ptr<TDataF> f_;
  std::unique_ptr<vexal::DataFBatch> batch_;  // declared after f_: it goes first
  ObjectLock lock_ = new_lock();
};

}  // namespace

void init_recordings(py::module_& m) {
  py::class_<Recording>(m, "_Recording")
      .def(py::init<const py::object&, bool>(), py::arg("path"), py::arg("writable"))
      .def(py::init<const py::object&, const std::u16string&, const std::u16string&, bool>(), py::arg("path"),
           py::arg("product"), py::arg("test"), py::arg("duva"))
      .def_property_readonly("path", [](Recording& r) { return r.title(&TDataF::DaName); })
      .def_property_readonly("kind",
                             [](Recording& r) {
                               auto held = r.lock();
                               return r.file().FormType == ftUsm ? "DUVA" : "TOLM";
                             })
      .def_property_readonly("product", [](Recording& r) { return r.title(&TDataF::ProdName); })
      .def_property_readonly("test", [](Recording& r) { return r.title(&TDataF::TestName); })
      .def_property_readonly("date", [](Recording& r) { return r.title(&TDataF::Date); })
      .def_property_readonly("count",
                             [](Recording& r) {
                               auto held = r.lock();
                               return r.file().Passp.size();
                             })
      .def_property_readonly("closed", &Recording::closed)
      .def("passport", &Recording::passport)
      .def("read32", &Recording::read<float, float>, py::arg("index"), py::arg("want_x"))
      .def("read64", &Recording::read<double, double>, py::arg("index"), py::arg("want_x"))
      .def("cpp_read_seconds", &Recording::cpp_read_seconds)
      .def("add", &Recording::add)
      .def("begin_batch", &Recording::begin_batch)
      .def("end_batch", &Recording::end_batch, py::arg("commit"))
      .def("remove", &Recording::remove)
      .def("close", &Recording::close);
}

}  // namespace vexal::py
