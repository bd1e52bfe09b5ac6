// The facade's refusals of foreign and damaged recordings, in the words every host shows.
#include "datafiles/recording_check.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "datafiles/channel_files.h"
#include "formats/text.h"
#include "platform/file_stream.h"
#include "platform/fs.h"
#include "vexal/datafile.h"
#include "vexal/duva.h"
#include "vexal/errors.h"

namespace vexal::datafiles {

namespace {

constexpr size_t kHead = 65536;

bool known_width(int w) { return w == 1 || w == 2 || w == 4 || w == 8; }

[[noreturn]] void refuse(std::u16string_view path, const std::string& why) {
  throw ReadError(formats::to_utf8(path) + ": " + why);
}

bool duva_mark(const std::vector<uint8_t>& head) {
  static const uint8_t mark[4] = {0x93, 0x91, 0x8C, 0x8B};
  return head.size() >= 4 && std::memcmp(head.data(), mark, 4) == 0;
}

// Text (no zero byte) with a line "[TOLM]" in any case, blanks around it allowed.
bool tolm_text(const std::vector<uint8_t>& head) {
  if (std::find(head.begin(), head.end(), uint8_t(0)) != head.end()) return false;
  size_t i = 0;
  while (i < head.size()) {
    size_t end = i;
    while (end < head.size() && head[end] != '\n') ++end;
    size_t b = i, e = end;
    auto blank = [&](size_t k) { return head[k] == ' ' || head[k] == '\t' || head[k] == '\r'; };
    while (b < e && blank(b)) ++b;
    while (e > b && blank(e - 1)) --e;
    static const char want[] = "[tolm]";
    if (e - b == 6 &&
        std::equal(head.begin() + ptrdiff_t(b), head.begin() + ptrdiff_t(e), want,
                   [](uint8_t c, char w) { return char(c | (c >= 'A' && c <= 'Z' ? 0x20 : 0)) == w; }))
      return true;
    i = end + 1;
  }
  return false;
}

// The system's own files that are no recordings, by their opening bytes, so that a host is told
// which file it was given (the command's inspect names them alike).
const char* own_kind(const std::vector<uint8_t>& head) {
  static const struct {
    std::string_view start;
    const char* name;
  } kinds[] = {{"@ZOV", "measurement configuration"},
               {"@RECBLD", "recording configuration"},
               {"\x0FTolm ZOV Gates ", "gate file"},
               {"RecBld", "recording header"}};
  for (const auto& k : kinds)
    if (head.size() >= k.start.size() && std::memcmp(head.data(), k.start.data(), k.start.size()) == 0)
      return k.name;
  return nullptr;
}

}  // namespace

void check_recording_kind(std::u16string_view path, bool duva_name) {
  const auto head = platform::read_file_head(path, kHead);
  if (!head) throw FileOpenError("Cannot open file \"" + formats::to_utf8(path) + "\"");
  const bool duva = duva_mark(*head), tolm = !duva && tolm_text(*head);
  if (duva_name ? duva : tolm) return;
  if (duva)
    refuse(path, "a DUVA file under a name without \".usm\", which the library reads as TOLM: rename it");
  if (tolm)
    refuse(path,
           "a TOLM descriptor under a name holding \".usm\", which the library reads as DUVA: rename it");
  const char* own = own_kind(*head);
  refuse(path, std::string("not a recording (") + (own ? own : "neither a TOLM descriptor nor a DUVA file") +
                   "); a TOLM recording or a DUVA file is needed");
}

}  // namespace vexal::datafiles

namespace vexal {

void check_duva_passports(const TUSMLFile& f) {
  using datafiles::known_width;
  datafiles::duva_check(&f);
  for (size_t i = 0; i < f.PasspU.size(); ++i)
    if (!known_width(f.PasspU[i].Format))
      throw ReadError("channel " + std::to_string(i + 1) + ": unknown value format " +
                      std::to_string(int(f.PasspU[i].Format)));
}

}  // namespace vexal

namespace vexal::datafiles {

void check_tolm_channel(std::u16string_view path, std::u16string_view dir, const std::u16string& section,
                        uint8_t fy, uint8_t fx, bool shared_x) {
  const std::string name = formats::to_utf8(section);
  const std::string what = "channel \"" + name + "\": ";
  if (!known_width(fy)) refuse(path, what + "unknown YFormat");
  const uint64_t bytes = platform::file_size(channel_file(dir, section, u".dat")).value_or(0);
  if (bytes % fy)
    refuse(path, what + name + ".dat ends inside a value (" + std::to_string(bytes) + " bytes of " +
                     std::to_string(int(fy)) + "-byte values)");
  const std::u16string x = channel_file(dir, section, u".x");
  const bool has_x = platform::file_exists(x);
  if ((fx == 0 || shared_x) && !has_x) return;
  if (fx == 0) refuse(path, what + name + ".x exists but no XFormat says its width");
  if (!known_width(fx)) refuse(path, what + "unknown XFormat");
  if (!has_x) refuse(path, what + "its XFormat names X values but " + name + ".x is missing");
  const uint64_t need = bytes / fy * fx, got = platform::file_size(x).value_or(0);
  if (got != need)
    refuse(path,
           what + name + ".x holds " + std::to_string(got) + " bytes, " + std::to_string(need) + " expected");
}

}  // namespace vexal::datafiles
