// vexal inspect --summary: one screen per file, the kind, when and how long, and the channels
// in groups instead of one line each.
#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <optional>

#include "file_view.h"
#include "recording.h"
#include "text.h"
#include "vexal/vexal.h"

namespace vexal::cmd {

namespace {

using json = nlohmann::ordered_json;

// The name with its last run of digits made "#"s: blades S1P1B01 ... S1P1B20 share the key
// S1P1B##, their stresses S1P1B##s.
std::string group_key(const std::string& name) {
  size_t end = name.size();
  while (end > 0 && !std::isdigit(static_cast<unsigned char>(name[end - 1]))) --end;
  size_t begin = end;
  while (begin > 0 && std::isdigit(static_cast<unsigned char>(name[begin - 1]))) --begin;
  if (begin == end) return name;
  return name.substr(0, begin) + std::string(end - begin, '#') + name.substr(end);
}

json recording_summary(const std::filesystem::path& p) {
  const std::unique_ptr<TDataF> f = open_recording(p);
  json d;
  d["product"] = utf8(f->ProdName);
  d["test"] = utf8(f->TestName);
  d["date"] = utf8(f->Date);
  if (const auto iso = recording_date(utf8(f->Date))) d["recorded"] = *iso;
  d["channel_count"] = f->Nchan;

  // The span of every axis unit the channels use, and the run's time from a channel in seconds.
  std::map<std::string, std::pair<double, double>> spans;
  std::vector<std::string> span_order;
  std::optional<std::pair<double, double>> seconds;
  std::string clock;
  struct Group {
    std::string key, first, last, units;
    int count = 0;
  };
  std::vector<Group> groups;
  for (int32_t i = 0; i < f->Nchan; ++i) {
    const ChannelValues c = read_channel(*f, i);
    if (!c.x.empty()) {
      const std::string u = c.axis_units.empty() ? c.axis_name : c.axis_units;
      const auto [lo, hi] = std::minmax_element(c.x.begin(), c.x.end());
      auto [at, fresh] = spans.emplace(u, std::pair{*lo, *hi});
      if (fresh)
        span_order.push_back(u);
      else
        at->second = {std::min(at->second.first, *lo), std::max(at->second.second, *hi)};
    }
    if (!seconds && c.units == "s" && !c.y.empty()) {
      const auto [lo, hi] = std::minmax_element(c.y.begin(), c.y.end());
      seconds = std::pair<double, double>{*lo, *hi};
      clock = c.name;
    }
    const std::string key = group_key(c.name);
    auto g = std::find_if(groups.begin(), groups.end(), [&](const Group& x) { return x.key == key; });
    if (g == groups.end()) {
      groups.push_back({key, c.name, c.name, c.units, 0});
      g = groups.end() - 1;
    }
    g->last = c.name;
    ++g->count;
  }
  if (seconds) {
    d["duration_s"] = seconds->second - seconds->first;
    d["time_span_s"] = {{"from", seconds->first}, {"to", seconds->second}, {"channel", clock}};
  }
  json axes = json::array();
  for (const std::string& u : span_order)
    axes.push_back({{"units", u}, {"from", spans[u].first}, {"to", spans[u].second}});
  d["axes"] = axes;
  json out = json::array();
  for (const Group& g : groups) {
    json o = {{"group", g.count > 1 ? g.key : g.first}, {"channels", g.count}};
    if (g.count > 1) o["names"] = g.first + " ... " + g.last;
    o["units"] = g.units;
    out.push_back(o);
  }
  d["channel_groups"] = out;
  return d;
}

// Lists become their length: the summary of a file with a million gates is one line.
void shorten(json& v) {
  for (auto& [k, x] : v.items()) {
    if (x.is_array() && x.size() > 4)
      x = std::to_string(x.size()) + " entries";
    else if (x.is_structured())
      shorten(x);
  }
}

}  // namespace

std::optional<std::string> recording_date(const std::string& text) {
  // Day, month and year apart by any of . / - ; the year has 2 digits (the DUVA title's form)
  // or 4 (the TOLM descriptor's).
  int day = 0, month = 0, year = 0;
  size_t i = 0;
  auto number = [&](int& v, size_t& digits) {
    digits = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
      v = v * 10 + (text[i++] - '0');
      ++digits;
    }
  };
  auto separator = [&] {
    if (i < text.size() && (text[i] == '.' || text[i] == '/' || text[i] == '-')) return ++i, true;
    return false;
  };
  size_t nd = 0, nm = 0, ny = 0;
  number(day, nd);
  if (!separator()) return std::nullopt;
  number(month, nm);
  if (!separator()) return std::nullopt;
  number(year, ny);
  if (nd < 1 || nd > 2 || nm < 1 || nm > 2 || (ny != 2 && ny != 4)) return std::nullopt;
  if (i < text.size() && text[i] != ' ') return std::nullopt;
  if (ny == 2) year += year < 70 ? 2000 : 1900;
  if (day < 1 || day > 31 || month < 1 || month > 12) return std::nullopt;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, month, day);
  return std::string(buf);
}

Description summarise(const std::filesystem::path& given) {
  const std::filesystem::path p = resolve_input(given);
  require_regular_file(p);
  const FileKind k = detect_kind(p);
  Description d;
  if (k == FileKind::TolmDescriptor || k == FileKind::DuvaFile) {
    d.head = {{"file", p.string()}, {"kind", kind_name(k)}};
    d.head.update(recording_summary(p));
    return d;
  }
  d = describe(given);
  d.list_key.clear();
  d.each = nullptr;
  if (d.list_size) d.head["entries"] = d.list_size;
  shorten(d.head);
  return d;
}

}  // namespace vexal::cmd
