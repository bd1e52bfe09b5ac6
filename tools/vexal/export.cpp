// vexal export: CSV and numpy files of a recording's channels.
#include "export.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <stdexcept>

#include "channel_match.h"
#include "file_errors.h"
#include "npy.h"
#include "recording.h"
#include "text.h"
#include "vexal/vexal.h"

namespace vexal::cmd {

namespace fs = std::filesystem;

namespace {

std::string csv_field(const std::string& s) {
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string q = "\"";
  for (char c : s) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

std::string heading(const std::string& name, const std::string& units) {
  return csv_field(units.empty() ? name : name + " (" + units + ")");
}

// Shortest text that reads back as the same number.
template <class T>
void append_number(std::string& line, T v) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  line.append(buf, r.ptr);
}

std::string csv_text(const ChannelValues& c) {
  std::string text = heading(c.axis_name, c.axis_units) + "," + heading(c.name, c.units) + "\n";
  for (size_t i = 0; i < c.y.size(); ++i) {
    append_number(text, c.x[i]);
    text += ',';
    append_number(text, c.y[i]);
    text += '\n';
  }
  return text;
}

std::string npy_bytes(const ChannelValues& c) {
  std::string bytes;
  write_npy(c.x, c.y, [&](const void* d, size_t n) { bytes.append(static_cast<const char*>(d), n); });
  return bytes;
}

}  // namespace

std::string file_stem(const std::string& channel) {
  std::string s = channel;
  for (char& c : s) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos) c = '_';
  }
  // A name starting with a point would give a hidden file (and "." or ".." odd ones).
  if (s.empty() || s[0] == '.') s = "_" + s;
  return s;
}

int run_export(const ExportRequest& r, std::ostream& log, std::ostream& err) {
  std::vector<fs::path> written;
  try {
    const fs::path in = resolve_input(r.file);
    const std::unique_ptr<TDataF> f = open_recording(in);
    const std::vector<int32_t> chosen = find_channels(*f, r.channels, r.file);
    if (chosen.empty()) throw std::runtime_error(in.string() + ": no channels to export");
    const fs::path dir = r.out_dir;
    const std::string ext = r.csv ? ".csv" : ".npy";

    // Every target is known, and checked, before the first one is written.
    std::vector<fs::path> targets;
    std::map<std::string, std::string> stems;  // stem -> channel
    for (int32_t i : chosen) {
      const std::string name = from_cp1251(f->Passp[size_t(i)].ParName);
      const auto [at, fresh] = stems.emplace(file_stem(name), name);
      if (!fresh)
        throw std::runtime_error("channels \"" + at->second + "\" and \"" + name +
                                 "\" would both be written to " + at->first + ext);
      targets.push_back(dir / (at->first + ext));
    }
    const fs::path archive = dir / (in.stem().string() + ".npz");
    for (const fs::path& t : r.npz ? std::vector<fs::path>{archive} : targets) check_output_free(t, r.force);
    make_output_directory(dir);

    if (r.npz) {
      NpzWriter z(archive, r.force);
      for (size_t k = 0; k < chosen.size(); ++k) {
        const ChannelValues c = read_channel(*f, chosen[k]);
        z.add(targets[k].stem().string(), c.x, c.y);
      }
      z.finish();
      written.push_back(archive);
      log << "exported " << chosen.size() << " channel(s) to " << archive.string() << "\n";
      return 0;
    }
    // Each file is saved whole by the library or not at all; one that appeared meanwhile is
    // still not replaced without --force.
    for (size_t k = 0; k < chosen.size(); ++k) {
      const ChannelValues c = read_channel(*f, chosen[k]);
      check_output_free(targets[k], r.force);
      save_output(targets[k], r.csv ? csv_text(c) : npy_bytes(c));
      written.push_back(targets[k]);
    }
    log << "exported " << chosen.size() << " channel(s) to " << dir.string() << " as " << ext << " files\n";
    return 0;
  } catch (const std::exception& e) {
    err << "vexal: export: " << single_line(e.what()) << "\n";
    std::error_code ec;
    for (const fs::path& p : written) fs::remove(p, ec);
    return 1;
  }
}

}  // namespace vexal::cmd
