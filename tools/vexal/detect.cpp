// Which file of the system a file is, recognised by its content.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "file_errors.h"
#include "file_view.h"
#include "numeric_text.h"

namespace vexal::cmd {
namespace {

bool starts_with(const std::string& head, const char* magic, size_t n) {
  return head.size() >= n && std::memcmp(head.data(), magic, n) == 0;
}

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

bool has_tolm_section(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    size_t b = line.find_first_not_of(" \t");
    if (b == std::string::npos) continue;
    std::string t = lower(line.substr(b));
    while (!t.empty() && (t.back() == '\r' || t.back() == ' ' || t.back() == '\t')) t.pop_back();
    if (t == "[tolm]") return true;
  }
  return false;
}

// The correction table: an axis line, then pairs of lines that repeat their first value and
// carry one value more than the axis.
bool correction_layout(const std::vector<std::vector<double>>& lines) {
  if (lines.size() < 3 || lines[0].empty()) return false;
  const size_t n = lines[0].size();
  size_t rows = 0;
  for (size_t i = 1; i + 1 < lines.size(); i += 2) {
    const auto& a = lines[i];
    const auto& b = lines[i + 1];
    if (a.empty() && b.empty()) continue;
    if (a.size() != n + 1 || b.size() != n + 1 || a[0] != b[0]) return false;
    ++rows;
  }
  return rows > 0;
}

}  // namespace

FileKind detect_kind(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  if (!f) throw file_error("open", p, errno);
  std::string head(65536, '\0');
  f.read(head.data(), std::streamsize(head.size()));
  head.resize(size_t(f.gcount()));
  if (f.bad()) throw std::runtime_error("cannot read the file");

  if (starts_with(head, "@ZOV", 4)) return FileKind::MeasurementConfig;
  if (starts_with(head, "@RECBLD", 7)) return FileKind::RecordingConfig;
  if (starts_with(head, "\x0FTolm ZOV Gates ", 16)) return FileKind::GateFile;
  if (starts_with(head, "\x93\x91\x8C\x8B", 4)) return FileKind::DuvaFile;
  if (starts_with(head, "RecBld", 6)) return FileKind::RecordingHeader;

  const bool binary = head.find('\0') != std::string::npos;
  const std::string name = lower(p.filename().string());
  const auto size = std::filesystem::file_size(p);
  if (name.find("signaturech") != std::string::npos && size >= 8 && size % 4 == 0)
    return FileKind::SignatureFile;
  if (binary) return FileKind::Unknown;
  if (has_tolm_section(head)) return FileKind::TolmDescriptor;

  std::vector<std::vector<double>> lines;
  if (size <= head.size() && parse_numeric_lines(head, lines))
    return correction_layout(lines) ? FileKind::CorrectionTable : FileKind::BladeTable;
  return FileKind::Unknown;
}

const char* kind_name(FileKind k) {
  switch (k) {
    case FileKind::MeasurementConfig:
      return "measurement configuration";
    case FileKind::RecordingConfig:
      return "recording configuration";
    case FileKind::GateFile:
      return "gate file";
    case FileKind::TolmDescriptor:
      return "TOLM descriptor";
    case FileKind::DuvaFile:
      return "DUVA file";
    case FileKind::RecordingHeader:
      return "recording header";
    case FileKind::CorrectionTable:
      return "correction coefficient file";
    case FileKind::BladeTable:
      return "blade coefficient file";
    case FileKind::SignatureFile:
      return "signature file";
    case FileKind::Unknown:
      break;
  }
  return "unknown";
}

}  // namespace vexal::cmd
