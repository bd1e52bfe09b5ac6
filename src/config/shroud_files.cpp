// Readers of the shroud coefficient files: the correction coefficient table, and the
// displacement-drift and limit-deviation files, which are parsed but not kept.
#include <charconv>
#include <string>

#include "config/beside_app.h"
#include "config/number_lines.h"
#include "core/checked.h"
#include "formats/line_reader.h"
#include "platform/notice.h"
#include "vexal/cfg_zov.h"

namespace vexal::config {

double number_value(std::string_view s) {
  size_t i = 0;
  const auto digits = [&] {
    const size_t from = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    return i - from;
  };
  const bool plus = !s.empty() && s[0] == '+';
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) ++i;
  size_t mantissa = digits();
  if (i < s.size() && s[i] == '.') {
    ++i;
    mantissa += digits();
  }
  if (mantissa == 0) return 0.0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (digits() == 0) return 0.0;
  }
  if (i != s.size()) return 0.0;
  if (plus) s.remove_prefix(1);
  double x = 0.0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), x, std::chars_format::general);
  return r.ec == std::errc() ? x : 0.0;
}

}  // namespace vexal::config

namespace {

using vexal::chk::index;
using vexal::formats::from_cp1251;

// Only shrouded stages have these files.
bool has_shrouded_stage(const TCfgZov& cfg) {
  bool any = false;
  for (int32_t s = 0; s < cfg.CountStage; ++s) {
    index(s, 0, 4);
    if (cfg.Stages[s].TypeStage == tsBandag) any = true;
  }
  return any;
}

// The file read by lines, the name first defaulted beside the application. A line of these
// files holds at most 33 numbers: a much longer one means the file is of another kind.
vexal::formats::LineReader open_companion(std::string& name, const char* default_name) {
  constexpr size_t kMaxLine = 64 * 1024;
  if (name.empty()) name = vexal::config::beside_app(default_name);
  return vexal::formats::LineReader(from_cp1251(name), kMaxLine);
}

// Reads CountBlade lines of stage 0, a line past the end reading as empty; nothing is kept,
// and nothing after those lines is read.
void read_blade_lines(TCfgZov& cfg, std::string& name, const char* default_name, bool verbose) {
  if (!has_shrouded_stage(cfg)) return;
  auto lines = open_companion(name, default_name);
  if (!lines) {
    if (verbose)
      vexal::platform::message_box(u"нет файла " + from_cp1251(name), u"Предупреждение",
                                   vexal::platform::kMbOk);
    return;
  }
  std::string line;
  for (int32_t left = cfg.Stages[0].CountBlade; left > 0 && lines.next(line); --left)
    vexal::config::each_number(line, [](double) {});
}

}  // namespace

VEXAL_API(void) ReadKfFromFile(TCfgZov& cfg, bool Verbose) {
  if (!has_shrouded_stage(cfg)) return;
  auto lines = open_companion(cfg.NmPopravk, "popravk.dat");
  if (!lines) return;
  cfg.m = 0;
  int32_t line = 0;
  int32_t last_n = 0;
  // More lines than the table holds raise the range error at the first line too many.
  for (std::string text; lines.next(text);) {
    cfg.n = 0;
    int32_t column = 0;
    vexal::config::each_number(text, [&](double x) {
      if (line == 0) {
        index(cfg.n, 0, 31);
        cfg.Xn[cfg.n++] = x;
      } else if (column == 0) {
        index(cfg.m, 0, 31);
        cfg.Xm[cfg.m] = x;
      } else {
        index(cfg.m, 0, 31);
        index(cfg.n, 0, 31);
        (line % 2 == 1 ? cfg.Coeff : cfg.Xt)[cfg.m][cfg.n++] = x;
      }
      ++column;
      last_n = cfg.n;
    });
    ++line;
    if (line > 1 && line % 2 == 1) {
      // Pairs of empty lines store nothing, yet count: m may never pass the table.
      index(cfg.m, 0, 31);
      ++cfg.m;
    }
  }
  cfg.n = last_n;
  if (Verbose) {
    using vexal::formats::ascii16;
    vexal::platform::message_box(ascii16(std::to_string(cfg.n)) + u" x " + ascii16(std::to_string(cfg.m)) +
                                     u" файл " + from_cp1251(cfg.NmPopravk),
                                 u"считаны поправки ", vexal::platform::kMbOk);
  }
}

VEXAL_API(void) ReadSnom(TCfgZov& cfg, bool Verbose) {
  read_blade_lines(cfg, cfg.NmSnom, "Snom.dat", Verbose);
}

VEXAL_API(void) ReadXnom(TCfgZov& cfg, bool Verbose) {
  read_blade_lines(cfg, cfg.NmXnom, "Xnom.dat", Verbose);
}
