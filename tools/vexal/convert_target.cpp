// Target names and channel-name review of vexal convert.
#include "convert_target.h"

#include <map>
#include <stdexcept>
#include <string_view>

#include "file_errors.h"
#include "text.h"

namespace vexal::cmd {

namespace fs = std::filesystem;

namespace {

std::string lower_ascii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

bool device_name(std::string name) {
  // Windows takes the part before the first point as the name, also with blanks before it.
  name = lower_ascii(name.substr(0, name.find('.')));
  while (!name.empty() && name.back() == ' ') name.pop_back();
  if (name == "nul" || name == "con" || name == "aux" || name == "prn") return true;
  return name.size() == 4 && (name.starts_with("com") || name.starts_with("lpt")) && name[3] >= '1' &&
         name[3] <= '9';
}

// Why a TOLM recording cannot hold a channel of this name (its section and the base name of
// its files, on either system), or "". The library refuses the same names when it adds one.
std::string tolm_refusal(const std::string& stored) {
  if (stored.empty()) return "an empty name";
  if (stored == "." || stored == "..") return "not a file name";
  for (unsigned char c : stored)
    if (c < 0x20 || std::string_view("/\\:<>\"|?*[]").find(char(c)) != std::string_view::npos)
      return "a character a file or section name cannot hold";
  if (stored.back() == '.' || stored.back() == ' ') return "a name ending in a point or blank";
  if (device_name(stored)) return "the name of a device";
  const std::string l = lower_ascii(stored);
  if (l == "tolm" || l == "audio") return "a section name the descriptor keeps for itself";
  return "";
}

// The text as the target stores it: through its code page, cut to width bytes (0: not cut).
std::string stored_text(const std::string& text, bool duva, size_t width) {
  std::string bytes = duva ? to_cp866(text) : to_cp1251(text);
  if (width && bytes.size() > width) bytes.resize(width);
  const size_t zero = bytes.find('\0');
  if (zero != std::string::npos) bytes.resize(zero);
  return duva ? from_cp866(bytes) : from_cp1251(bytes);
}

}  // namespace

ConvertTarget plan_target(const std::string& out, bool force) {
  ConvertTarget t;
  fs::path p = out;
  while (p.has_relative_path() && p.filename().empty()) p = p.parent_path();
  const std::string ext = lower_ascii(p.extension().string());
  if (ext == ".usm") {
    t.duva = true;
    t.library_name = p;
    t.written = fs::path(p).replace_extension(".usm");
    t.readable = t.written;
  } else {
    fs::path dir = p;
    if (ext == ".tolm") {
      dir = fs::path(p).replace_extension();
      if (p.parent_path().filename() == dir.filename()) dir = p.parent_path();
    }
    if (dir.filename().empty())
      throw std::runtime_error("no name for the recording directory in " + in_quotes(out));
    t.library_name = dir;
    t.written = dir;
    t.readable = dir / (dir.filename().string() + ".tolm");
    const std::string d = t.readable.string();
    if (d.find(".usm") != std::string::npos || d.find(".USM") != std::string::npos)
      throw std::runtime_error("a TOLM recording named " + in_quotes(d) +
                               " would read back as a DUVA file (its name holds \".usm\")");
  }
  for (const fs::path& q : {t.library_name, t.written}) check_output_free(q, force);
  return t;
}

NameReview review_names(const std::vector<std::string>& channels, const std::string& product,
                        const std::string& test, bool duva) {
  NameReview r;
  const char* format = duva ? "a DUVA file" : "a TOLM recording";
  std::map<std::u16string, std::string> seen;  // stored name (folded for TOLM) -> first channel
  for (const std::string& name : channels) {
    const std::string s = stored_text(name, duva, duva ? 12 : 0);
    r.stored.push_back(s);
    if (!duva) {
      const std::string why = tolm_refusal(to_cp1251(name));
      if (!why.empty()) r.errors.push_back("channel " + in_quotes(name) + ": " + why);
    }
    if (s != name)
      r.notes.push_back("channel " + in_quotes(name) + " is stored as " + in_quotes(s) + " in " + format);
    const auto [at, fresh] = seen.emplace(duva ? utf16(s) : fold_case(s), name);
    if (!fresh)
      r.errors.push_back("channels " + in_quotes(at->second) + " and " + in_quotes(name) + " would both be " +
                         in_quotes(s) + " in " + format);
  }
  for (const auto& [what, text] : {std::pair{"product name", &product}, std::pair{"test name", &test}}) {
    const std::string s = stored_text(*text, duva, duva ? 8 : 0);
    if (s != *text)
      r.notes.push_back(std::string(what) + " " + in_quotes(*text) + " is stored as " + in_quotes(s));
  }
  return r;
}

}  // namespace vexal::cmd
