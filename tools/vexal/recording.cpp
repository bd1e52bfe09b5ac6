// Checked opening and reading of recordings for convert, export and plot.
#include "recording.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <stdexcept>
#include <string>
#include <vector>

#include "file_errors.h"
#include "file_view.h"
#include "text.h"
#include "vexal/vexal.h"

namespace vexal::cmd {

namespace fs = std::filesystem;

fs::path resolve_input(const fs::path& given) {
  fs::path p = given;
  std::error_code ec;
  if (!fs::is_directory(p, ec)) return p;
  if (p.filename().empty()) p = p.parent_path();
  const fs::path descriptor = p / (p.filename().string() + ".tolm");
  if (fs::exists(descriptor, ec)) return descriptor;
  // A recording directory that was renamed keeps its descriptor's name: the one descriptor it
  // holds is taken, as the Python module takes it.
  std::vector<fs::path> found;
  for (const auto& e : fs::directory_iterator(p, ec)) {
    std::string n = e.path().filename().string();
    for (char& c : n) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (n.ends_with(".tolm")) found.push_back(e.path());
  }
  if (found.size() == 1) return found[0];
  throw FileError(in_quotes(given.string()) + " is a directory without a TOLM descriptor (" +
                  descriptor.filename().string() +
                  (found.empty() ? std::string(")")
                                 : ", and " + std::to_string(found.size()) + " others to choose from)"));
}

void require_regular_file(const fs::path& p) {
  // lstat would refuse links to regular files; stat follows them, and never opens anything.
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) throw file_error("open", p, errno);
  if (S_ISDIR(st.st_mode)) throw std::runtime_error("a directory, not a file of the system");
  if (!S_ISREG(st.st_mode))
    throw std::runtime_error(S_ISFIFO(st.st_mode) ? "a FIFO, not a regular file"
                                                  : "a device or socket, not a regular file");
}

std::unique_ptr<TDataF> open_recording(const fs::path& p) {
  try {
    require_regular_file(p);
    // A file of the system that is no recording is named by its kind; the library refuses
    // every other file that is not the recording it needs, in its own words.
    const FileKind k = detect_kind(p);
    if (k != FileKind::DuvaFile && k != FileKind::TolmDescriptor && k != FileKind::Unknown)
      throw std::runtime_error(std::string("not a recording (") + kind_name(k) +
                               "); a TOLM recording or a DUVA file is needed");
  } catch (const FileError&) {
    throw;
  } catch (const std::exception& e) {
    throw std::runtime_error(p.string() + ": " + e.what());
  }
  return std::unique_ptr<TDataF>(TDataFCreate(u16path(p), 0x20));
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
  } else if (f.UsFile) {
    // A DUVA passport holds no X units: the axis is what the file does know, the sample number.
    c.axis_name = "sample";
    c.x.resize(size_t(n));
    for (int32_t k = 0; k < n; ++k) c.x[size_t(k)] = double(k);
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

}  // namespace vexal::cmd
