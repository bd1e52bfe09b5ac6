// The blade stream over numpy arrays of pulses: every stage's turns gathered into arrays.
#include <algorithm>
#include <cstring>
#include <mutex>

#include "config.h"
#include "vexal/blade_stream.h"

namespace vexal::py {

namespace {

py::dtype pulse_dtype() {
  return packed_dtype({{"chan", "u1", offsetof(TIndex, Chan)},
                       {"marker", "u1", offsetof(TIndex, Marker)},
                       {"ticks", "<u4", offsetof(TIndex, Ticks)}},
                      sizeof(TIndex));
}

// A row of marks as fractions of the revolution. The 24-bit value is exact in a Single and so
// is its scaling by 2^-24: the same fraction as the mark's own conversion, without the Double
// steps.
inline void fractions_from(const TPhMrk* row, size_t b, size_t n, float* out) {
  for (; b < n; ++b) out[b] = float(row[b].value()) * 0x1p-24f;
}

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__)
// Where the processor shuffles bytes, four marks a step: a 16-byte read that stays inside the
// row, the marks' bytes moved into four words in value order, and one conversion.
__attribute__((target("avx2"))) void fractions(const TPhMrk* row, size_t n, float* out) {
  typedef unsigned char Bytes __attribute__((vector_size(16)));
  typedef int32_t Words __attribute__((vector_size(16)));
  typedef float Floats __attribute__((vector_size(16)));
  static_assert(sizeof(TPhMrk) == 3);
  // A mark is its high word (two bytes) and its low byte; 16 picks a zero.
  const Bytes pick = {2, 0, 1, 16, 5, 3, 4, 16, 8, 6, 7, 16, 11, 9, 10, 16};
  const Bytes zero = {};
  const auto* p = reinterpret_cast<const unsigned char*>(row);
  size_t b = 0;
  for (; b + 6 <= n; b += 4) {  // 3b + 16 <= 3n
    Bytes v;
    std::memcpy(&v, p + 3 * b, 16);
    const Bytes s = __builtin_shuffle(v, zero, pick);
    Words w;
    std::memcpy(&w, &s, 16);
    const Floats f = __builtin_convertvector(w, Floats) * 0x1p-24f;
    std::memcpy(out + b, &f, 16);
  }
  fractions_from(row, b, n, out);
}

__attribute__((target("default"))) void fractions(const TPhMrk* row, size_t n, float* out) {
  fractions_from(row, 0, n, out);
}
#else
void fractions(const TPhMrk* row, size_t n, float* out) { fractions_from(row, 0, n, out); }
#endif

// What the new-turn callback keeps of one stage's turns.
struct StageTurns {
  size_t sensors = 0, blades = 0;
  std::vector<uint16_t> channels;
  std::vector<uint32_t> number;
  std::vector<double> duration, komega;
  std::vector<uint8_t> bad;  // turn x sensor
  std::vector<float> marks;  // turn x sensor x blade, fractions of the revolution

  void clear() {
    number.clear();
    duration.clear();
    komega.clear();
    bad.clear();
    marks.clear();
  }
};

class Stream {
 public:
  // The configuration is the stream's own (the module hands it a copy): the stream reads it
  // for its whole life, and a change by the caller in mid-feed would change the turns.
  Stream(const Config& c, double tick) : cfg_(c.cfg) {
    auto held = vexal::py::hold(c.lock);
    py::gil_scoped_release nogil;
    stream_.reset(TBLDStreamCreate(cfg_.get(), tick, TurnProc{&Stream::on_turn, this}, nullptr, nullptr));
    stages_.resize(stream_->TurnFIFOs.size());
    for (size_t s = 0; s < stages_.size(); ++s) {
      const TTurnFIFO& ring = *stream_->TurnFIFOs[s];
      stages_[s].sensors = size_t(ring.NumOfSens);
      stages_[s].blades = size_t(ring.NumOfLop);
      stages_[s].channels = ring.NOC;
    }
  }

  void feed(const py::array& pulses) {
    if (!pulses.dtype().equal(pulse_dtype()) || pulses.ndim() != 1)
      throw py::type_error("pulses must be a one-dimensional array of vexal.PULSE_DTYPE");
    py::array a = py::array::ensure(pulses, py::array::c_style);
    const auto* p = static_cast<const TIndex*>(a.data());
    const size_t n = size_t(a.size());
    py::gil_scoped_release nogil;
    std::lock_guard lock(mutex_);
    reserve(n);
    stream_->AddBlds(p, n);
  }

  py::dict turns(size_t s, bool clear) {
    auto lock = hold();
    if (s >= stages_.size()) throw py::index_error("no stage " + std::to_string(s));
    StageTurns& t = stages_[s];
    const size_t n = t.number.size();
    py::dict d;
    d["number"] = copy_of(t.number.data(), n);
    d["duration"] = copy_of(t.duration.data(), n);
    d["komega"] = copy_of(t.komega.data(), n);
    d["bad"] = copy_of(t.bad.data(), t.bad.size()).reshape({n, t.sensors}).attr("astype")("bool");
    d["marks"] = copy_of(t.marks.data(), t.marks.size()).reshape({n, t.sensors, t.blades});
    d["channels"] = copy_of(t.channels.data(), t.channels.size());
    if (clear) t.clear();
    return d;
  }

  size_t stage_count() const { return stages_.size(); }
  uint32_t turn_count(size_t s) {
    auto lock = hold();
    if (s >= stages_.size()) throw py::index_error("no stage " + std::to_string(s));
    return stream_->TurnCount[s];
  }

 private:
  // Room for the turns a block of n pulses is expected to bring (one per revolution, a
  // revolution being a pulse per sensor and blade of every stage plus the marks), so that the
  // store does not grow by copying while the stream runs.
  void reserve(size_t n) {
    size_t per_rev = 0;
    for (const StageTurns& t : stages_) per_rev += t.sensors * t.blades + 1;
    if (per_rev == 0) return;
    const size_t turns = n / per_rev + n / per_rev / 8 + 4;
    for (StageTurns& t : stages_) {
      // Growth stays geometric when blocks are small.
      const size_t want = std::max(t.number.size() + turns, 2 * t.number.capacity());
      if (t.number.capacity() >= t.number.size() + turns) continue;
      t.number.reserve(want);
      t.duration.reserve(want);
      t.komega.reserve(want);
      t.bad.reserve(want * t.sensors);
      t.marks.reserve(want * t.sensors * t.blades);
    }
  }

  // The stream's lock, waited for without the interpreter lock: a feed in progress may need
  // that for a notice.
  std::unique_lock<std::mutex> hold() {
    py::gil_scoped_release nogil;
    return std::unique_lock(mutex_);
  }

  static bool on_turn(void* ctx, TTurnFIFO*& ring, void*, void*, void*) {
    auto* self = static_cast<Stream*>(ctx);
    StageTurns& t = self->stages_[size_t(ring->Stage)];
    const TTurn& turn = *ring->GetX(ring->Size - 1);
    t.number.push_back(turn.turnnumber);
    t.duration.push_back(turn.duration);
    t.komega.push_back(turn.komega);
    const size_t at = t.marks.size();
    t.marks.resize(at + t.sensors * t.blades);
    float* out = t.marks.data() + at;
    t.bad.insert(t.bad.end(), turn.ChIsBad.begin(), turn.ChIsBad.begin() + ptrdiff_t(t.sensors));
    for (size_t n = 0; n < t.sensors; ++n, out += t.blades) fractions(turn.PhMark[n].data(), t.blades, out);
    return true;
  }

  std::shared_ptr<TCfgZov> cfg_;
  std::unique_ptr<TBLDStream> stream_;
  std::vector<StageTurns> stages_;
  std::mutex mutex_;
};

}  // namespace

void init_stream(py::module_& m) {
  m.attr("PULSE_DTYPE") = pulse_dtype();
  py::class_<Stream>(m, "BladeStream",
                     "The blade stream of a measurement configuration: pulses in, per stage the turns "
                     "(revolutions) with a phase mark per sensor and blade.")
      .def(py::init<const Config&, double>(), py::arg("config"), py::arg("tick") = 1.0,
           "tick: the counter's tick in millionths of the duration unit (1.0 for microsecond ticks and "
           "durations in seconds).")
      .def("feed", &Stream::feed, py::arg("pulses"),
           "Feeds pulses (an array of PULSE_DTYPE) in arrival order; blocks may follow one another.")
      .def("turns", &Stream::turns, py::arg("stage"), py::arg("clear") = false,
           "The turns of a stage gathered so far, as arrays; clear=True empties the store.")
      .def("turn_count", &Stream::turn_count, py::arg("stage"))
      .def_property_readonly("stage_count", &Stream::stage_count);
}

}  // namespace vexal::py
