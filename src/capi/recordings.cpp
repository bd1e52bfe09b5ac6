// Recordings from C: the data-file facade behind a handle, with the channel passports as
// UTF-8 texts and the values in the caller's arrays.
#include <memory>
#include <vector>

#include "capi/capi.h"
#include "formats/text.h"
#include "platform/fs.h"
#include "vexal/datafile.h"

// Gives C hosts access to a recording's channels through a handle that owns the data-file facade
// and remembers whether channels may be added. Opening or creating sets that flag once, and adding
// a channel checks it. Channels are addressed by their position in the facade's passport list,
// which also supplies names, units and lengths. Sample data comes back from the facade in
// temporary buffers and is copied into the caller's arrays, with the axis worked out on the way.
struct vx_recording {
  static constexpr vexal::capi::Tag kTag = vexal::capi::Tag::recording;
  vexal::capi::Tag tag = kTag;
  std::unique_ptr<TDataF> file;
  bool writable = false;
  ~vx_recording() { tag = vexal::capi::Tag::none; }
};

namespace vexal::capi {

namespace {

// Delphi-style open modes of the facade: read, and read-write for appending.
constexpr uint16_t kRead = 0, kReadWrite = 2;

// A TOLM recording named by its directory is its descriptor there, as the command takes it.
std::u16string resolve(const char* path) {
  std::u16string p = text16(path);
  if (p.empty()) refuse(VX_E_ARG, "path is empty");
  // Anything that is not an existing directory passes unchanged, so a missing file is left for the
  // facade to report.
  if (!platform::dir_exists(p)) return p;
  while (p.size() > 1 && (p.back() == u'/' || p.back() == platform::kPathSep)) p.pop_back();
  // Trailing separators are already gone, so the last component is the directory's own name:
  // "/data/run7/" becomes "/data/run7", the name is "run7", and the result is
  // "/data/run7/run7.tolm".
  const size_t cut = p.find_last_of(u"/\\");
  const std::u16string name = cut == std::u16string::npos ? p : p.substr(cut + 1);
  return p + platform::kPathSep + name + u".tolm";
}

bool duva_name(const std::u16string& p) {
  return p.find(u".usm") != std::u16string::npos || p.find(u".USM") != std::u16string::npos;
}

// The reference points into the facade's own list, so it must not be kept across a call that may
// change that list.
const TPassp& passport(const vx_recording* r, int index) {
  const TDataF& f = *handle(r, "recording").file;
  if (index < 0 || size_t(index) >= f.Passp.size())
    refuse(VX_E_ARG, "no channel " + std::to_string(index) + " in the recording");
  return f.Passp[size_t(index)];
}

std::string utf8_of_1251(const std::string& bytes) { return formats::to_utf8(formats::from_cp1251(bytes)); }

// Runs f for a result that is not a status: its value, or bad after recording the failure.
template <class T, class F>
T answer(T bad, F&& f) noexcept {
  // The fallback stands unless f finishes, so each caller picks a value that no successful answer
  // uses.
  T out = bad;
  guarded(Doing::Reading, [&] { out = f(); });
  return out;
}

}  // namespace

}  // namespace vexal::capi

using namespace vexal::capi;

extern "C" {

VX_EXPORT int VX_API vx_open(const char* path, int append, vx_recording** out) {
  if (out) *out = nullptr;
  const int status = guarded(Doing::Reading, [&] {
    need(out, "out");
    need(path, "path");
    const std::u16string p = resolve(path);
    // The facade refuses foreign and damaged files, with the file's name in its message.
    auto r = std::make_unique<vx_recording>();
    r->file.reset(TDataFCreate(p, append ? kReadWrite : kRead));
    r->writable = append != 0;
    *out = r.release();
  });
  // This runs after guarded because it edits the message the failure has just left for this
  // thread.
  if (status != VX_OK && status != VX_E_ARG) name_file(path);
  return status;
}

VX_EXPORT int VX_API vx_create(const char* path, const char* product, const char* test, vx_recording** out) {
  if (out) *out = nullptr;
  return guarded(Doing::Writing, [&] {
    need(out, "out");
    need(path, "path");
    const std::u16string p = text16(path);
    if (p.empty()) refuse(VX_E_ARG, "path is empty");
    // Creation never replaces anything: an existing file or directory is refused before the facade
    // is touched.
    if (vexal::platform::file_exists(p) || vexal::platform::dir_exists(p))
      refuse(VX_E_OPEN, std::string(path) + ": exists already; vx_open appends to it");
    auto r = std::make_unique<vx_recording>();
    // The path alone picks the format: a name such as "run.usm" gives ftUsm, and one without that
    // extension gives ftTolm.
    r->file.reset(TDataFCreateNew(p, text16(product), text16(test), duva_name(p) ? ftUsm : ftTolm, kReadWrite,
                                  0, 0.0f));
    r->writable = true;
    *out = r.release();
  });
}

VX_EXPORT void VX_API vx_close(vx_recording* r) {
  if (r && r->tag == vx_recording::kTag) guarded(Doing::Writing, [&] { delete r; });
}

VX_EXPORT int VX_API vx_channel_count(const vx_recording* r) {
  return answer(-1, [&] { return int(handle(r, "recording").file->Passp.size()); });
}

VX_EXPORT int VX_API vx_channel_index(const vx_recording* r, const char* name) {
  return answer(-1, [&] {
    const TDataF& f = *handle(r, "recording").file;
    need(name, "name");
    // Names are compared as UTF-8, the form vx_channel_name hands out. With duplicate names the
    // first channel wins, and -1 stands for both no match and a failure.
    for (size_t i = 0; i < f.Passp.size(); ++i)
      if (utf8_of_1251(f.Passp[i].ParName) == name) return int(i);
    return -1;
  });
}

VX_EXPORT size_t VX_API vx_channel_name(const vx_recording* r, int index, char* buf, size_t size) {
  // The size returned includes the terminating zero, so "Peak" gives 5 and even an empty name
  // gives 1; 0 therefore means failure. A null buffer just asks for the size.
  return answer(size_t(0), [&] { return copy_text(utf8_of_1251(passport(r, index).ParName), buf, size); });
}

VX_EXPORT size_t VX_API vx_channel_units(const vx_recording* r, int index, char* buf, size_t size) {
  return answer(size_t(0), [&] { return copy_text(utf8_of_1251(passport(r, index).YUnits), buf, size); });
}

VX_EXPORT int64_t VX_API vx_channel_length(const vx_recording* r, int index) {
  return answer(int64_t(-1), [&] { return int64_t(passport(r, index).Length); });
}

VX_EXPORT int VX_API vx_channel_read(const vx_recording* r, int index, double* values, double* axis,
                                     int64_t capacity, int64_t* count) {
  if (count) *count = 0;
  return guarded(Doing::Reading, [&] {
    // The passport is copied, so the length and frequency used below stay the same whatever the
    // read does to the facade's list.
    const TPassp ps = passport(r, index);
    need(count, "count");
    if (capacity < 0) refuse(VX_E_ARG, "capacity is negative");
    TDataF& f = *handle(r, "recording").file;
    // The length the passport gives is what the read delivers; asking needs no read.
    *count = ps.Length;
    // The count is already set when this refuses, so a host can ask first: for 5000 values and
    // capacity 0 it gets VX_E_RANGE and a count of 5000, then calls again with enough room.
    if (capacity < ps.Length)
      refuse(VX_E_RANGE, "the channel holds " + std::to_string(ps.Length) + " values, room for " +
                             std::to_string(capacity));
    // An empty channel needs no array, so null is accepted for it.
    if (ps.Length > 0) need(values, "values");
    float* y = nullptr;
    double* x = nullptr;
    const int32_t n = TDataFGet2ForeignSnglBuff(&f, index, y, x, nullptr);
    // Both buffers now belong to this function and are taken over at once, so the refusals below
    // free them too.
    std::unique_ptr<float[]> ry(y);
    std::unique_ptr<double[]> rx(x);
    // The loop writes n values, not the passport's Length, so n itself must fit the caller's
    // arrays.
    if (n > capacity) refuse(VX_E_RANGE, "the channel holds more values than its passport says");
    // A DUVA passport keeps no X units: its axis is the sample number, as the command gives it.
    const bool by_sample = !x && f.UsFile;
    // The frequency matters only when an axis is wanted and has to be computed by division. The
    // negated comparison also catches NaN.
    if (!x && !by_sample && axis && !(ps.Freq > 0))
      refuse(VX_E_READ, "the channel's sampling frequency is not above 0");
    for (int32_t k = 0; k < n; ++k) {
      values[k] = double(y[k]);
      // The file's own axis takes precedence, then the sample number, then time: at a frequency of
      // 1000, sample 250 lies at 0.25.
      if (axis) axis[k] = x ? x[k] : by_sample ? double(k) : double(k) / ps.Freq;
    }
    *count = n;
  });
}

VX_EXPORT int VX_API vx_channel_add(vx_recording* r, const char* name, const char* units, double freq,
                                    const float* values, int64_t n) {
  return guarded(Doing::Writing, [&] {
    vx_recording& h = handle(r, "recording");
    if (!h.writable) refuse(VX_E_ARG, "the recording is open for reading only");
    // The upper bound protects the cast to int32_t below.
    if (n < 0 || n > INT32_MAX) refuse(VX_E_ARG, "n is out of range");
    if (n > 0) need(values, "values");
    // NaN fails the first test. The upper limit lies just under the largest float, so the cast
    // below stays finite.
    if (!(freq > 0) || freq > 3.4e38) refuse(VX_E_ARG, "freq must be above 0");
    h.file->AddBuffer(int32_t(n), u"single", u"uniform", values, nullptr, text16(name), u"", text16(units),
                      u"", float(freq), 0, 0.0f, 1.0f, nullptr);
  });
}

}  // extern "C"
