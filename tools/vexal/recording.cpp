// Checked opening and reading of recordings for convert, export and plot.
#include "recording.h"

#include <sys/stat.h>

#include <stdexcept>

#include "file_view.h"
#include "text.h"
#include "vexal/vexal.h"

namespace vexal::cmd {

namespace fs = std::filesystem;

namespace {

bool known_width(int w) { return w == 1 || w == 2 || w == 4 || w == 8; }

bool facade_takes_for_duva(const std::string& name) {
  return name.find(".usm") != std::string::npos || name.find(".USM") != std::string::npos;
}

// The value files of every TOLM channel against its passport: whole values, and an X file
// (where the channel has one) that holds an X value for each of them.
void check_tolm_channels(const TDataF& f) {
  const fs::path dir = fs::path(utf8(f.MeFile->Tolm)).parent_path();
  for (size_t i = 0; i < f.Passp.size(); ++i) {
    const TPassp& ps = f.Passp[i];
    const std::string name = utf8(f.MeFile->SectNames[i]);
    const std::string what = "channel " + in_quotes(name) + ": ";
    if (!known_width(ps.FormatY)) throw std::runtime_error(what + "unknown YFormat");
    const fs::path dat = dir / (name + ".dat"), x = dir / (name + ".x");
    require_regular_file(dat);
    const uint64_t bytes = fs::file_size(dat);
    if (bytes % ps.FormatY)
      throw std::runtime_error(what + name + ".dat ends inside a value (" + std::to_string(bytes) +
                               " bytes of " + std::to_string(int(ps.FormatY)) + "-byte values)");
    std::error_code ec;
    const bool has_x = fs::exists(fs::symlink_status(x, ec));
    if (ps.FormatX == 0 && !has_x) continue;
    if (ps.FormatX == 0) throw std::runtime_error(what + name + ".x exists but no XFormat says its width");
    if (!known_width(ps.FormatX)) throw std::runtime_error(what + "unknown XFormat");
    if (!has_x) throw std::runtime_error(what + "its XFormat names X values but " + name + ".x is missing");
    require_regular_file(x);
    const uint64_t need = bytes / ps.FormatY * ps.FormatX;
    if (fs::file_size(x) != need)
      throw std::runtime_error(what + name + ".x holds " + std::to_string(fs::file_size(x)) + " bytes, " +
                               std::to_string(need) + " expected");
  }
}

}  // namespace

fs::path resolve_input(const fs::path& given) {
  fs::path p = given;
  std::error_code ec;
  if (!fs::is_directory(p, ec)) return p;
  if (p.filename().empty()) p = p.parent_path();
  return p / (p.filename().string() + ".tolm");
}

void require_regular_file(const fs::path& p) {
  // lstat would refuse links to regular files; stat follows them, and never opens anything.
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) throw std::runtime_error("cannot open the file");
  if (S_ISDIR(st.st_mode)) throw std::runtime_error("a directory, not a file of the system");
  if (!S_ISREG(st.st_mode))
    throw std::runtime_error(S_ISFIFO(st.st_mode) ? "a FIFO, not a regular file"
                                                  : "a device or socket, not a regular file");
}

void check_duva_passports(const TUSMLFile& f, uint64_t size) {
  uint64_t need = 32 + 58ull * f.Title.Nchan;
  for (const TPasspU& ps : f.PasspU) need += uint64_t(uint32_t(ps.Length)) * ps.Format + 2;
  if (size < need)
    throw std::runtime_error("the file ends at byte " + std::to_string(size) + ", its passports describe " +
                             std::to_string(need));
  for (size_t i = 0; i < f.PasspU.size(); ++i)
    if (!known_width(f.PasspU[i].Format))
      throw std::runtime_error("channel " + std::to_string(i + 1) + ": unknown value format " +
                               std::to_string(int(f.PasspU[i].Format)));
}

namespace {

std::unique_ptr<TDataF> open_checked(const fs::path& p) {
  require_regular_file(p);
  const FileKind k = detect_kind(p);
  const std::string name = p.string();
  if (k == FileKind::DuvaFile) {
    if (!facade_takes_for_duva(name))
      throw std::runtime_error(
          "a DUVA file under a name without \".usm\", which the library reads as TOLM: "
          "rename it");
    std::unique_ptr<TUSMLFile> u(TUSMLFileCreate(u16path(p), 0x20));
    check_duva_passports(*u, fs::file_size(p));
  } else if (k == FileKind::TolmDescriptor) {
    if (facade_takes_for_duva(name))
      throw std::runtime_error(
          "a TOLM descriptor under a name holding \".usm\", which the library reads as "
          "DUVA: rename it");
  } else {
    throw std::runtime_error(std::string("not a recording (") +
                             (k == FileKind::Unknown ? "not a file of the system" : kind_name(k)) +
                             "); a TOLM recording or a DUVA file is needed");
  }
  std::unique_ptr<TDataF> f(TDataFCreate(u16path(p), 0x20));
  if (f->FormType == ftTolm) check_tolm_channels(*f);
  return f;
}

}  // namespace

std::unique_ptr<TDataF> open_recording(const fs::path& p) {
  try {
    return open_checked(p);
  } catch (const std::exception& e) {
    throw std::runtime_error(p.string() + ": " + e.what());
  }
}

ChannelValues read_channel(TDataF& f, int32_t i) {
  const TPassp ps = f.Passp.at(size_t(i));
  float* y = nullptr;
  double* x = nullptr;
  const int32_t n = TDataFGet2ForeignSnglBuff(&f, i, y, x, nullptr);
  std::unique_ptr<float[]> ry(y);
  std::unique_ptr<double[]> rx(x);
  ChannelValues c;
  c.name = from_cp1251(ps.ParName);
  c.units = from_cp1251(ps.YUnits);
  c.y.assign(y, y + n);
  if (x) {
    c.axis_name = "x";
    c.axis_units = from_cp1251(ps.XUnits);
    c.x.assign(x, x + n);
  } else {
    if (!(ps.Freq > 0))
      throw std::runtime_error("channel " + in_quotes(c.name) + ": sampling frequency not above 0");
    // Samples per X unit where the passport names one ("rev": one per revolution), else per second.
    c.axis_units = ps.XUnits.empty() ? "s" : from_cp1251(ps.XUnits);
    c.axis_name = c.axis_units == "s" ? "time" : "x";
    c.x.resize(size_t(n));
    for (int32_t k = 0; k < n; ++k) c.x[size_t(k)] = double(k) / ps.Freq;
  }
  return c;
}

std::vector<int32_t> find_channels(const TDataF& f, const std::vector<std::string>& names) {
  std::vector<int32_t> out;
  if (names.empty()) {
    for (int32_t i = 0; i < f.Nchan; ++i) out.push_back(i);
    return out;
  }
  for (const std::string& n : names) {
    int32_t hit = -1;
    for (int32_t i = 0; i < f.Nchan && hit < 0; ++i)
      if (from_cp1251(f.Passp[size_t(i)].ParName) == n) hit = i;
    if (hit < 0) throw std::runtime_error("no channel " + in_quotes(n) + " in the file");
    out.push_back(hit);
  }
  return out;
}

}  // namespace vexal::cmd
