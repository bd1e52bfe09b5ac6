#include <iostream>
#include <string>

#include "file_view.h"
#include "vexal/errors.h"

namespace vexal::cmd {
namespace {

using json = nlohmann::ordered_json;

std::string scalar(const json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number_float()) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", v.get<double>());
    return buf;
  }
  return v.dump();
}

bool all_scalars(const json& a) {
  for (const auto& v : a)
    if (v.is_structured()) return false;
  return true;
}

std::string joined(const json& a, size_t limit) {
  std::string s;
  size_t i = 0;
  for (const auto& v : a) {
    if (i == limit) {
      s += ", ... (" + std::to_string(a.size()) + " in all)";
      break;
    }
    if (i++) s += ", ";
    s += scalar(v);
  }
  return s;
}

std::string one_line(const json& o) {
  std::string s;
  for (const auto& [k, v] : o.items()) {
    if (!s.empty()) s += "  ";
    s += k + "=" + (v.is_array() && all_scalars(v) ? "[" + joined(v, 8) + "]" : scalar(v));
  }
  return s;
}

void print_value(const std::string& key, const json& v, const std::string& indent, std::ostream& out) {
  if (v.is_object()) {
    bool flat = true;
    for (const auto& [k, x] : v.items()) flat &= !x.is_structured();
    if (flat) {
      out << indent << key << ": " << one_line(v) << "\n";
      return;
    }
    out << indent << key << ":\n";
    for (const auto& [k, x] : v.items()) print_value(k, x, indent + "  ", out);
  } else if (v.is_array()) {
    if (all_scalars(v)) {
      out << indent << key << ": " << joined(v, 16) << "\n";
      return;
    }
    out << indent << key << ": " << v.size() << "\n";
    size_t i = 0;
    for (const auto& x : v) {
      if (x.is_array() && all_scalars(x))
        out << indent << "  [" << i << "] " << joined(x, 16) << "\n";
      else if (x.is_object()) {
        bool flat = true;
        for (const auto& [k, y] : x.items()) flat &= !y.is_structured() || (y.is_array() && all_scalars(y));
        if (flat)
          out << indent << "  [" << i << "] " << one_line(x) << "\n";
        else
          print_value("[" + std::to_string(i) + "]", x, indent + "  ", out);
      } else {
        print_value("[" + std::to_string(i) + "]", x, indent + "  ", out);
      }
      ++i;
    }
  } else {
    out << indent << key << ": " << scalar(v) << "\n";
  }
}

// One line, whatever the message holds.
std::string flat_message(std::string m) {
  for (char& c : m)
    if (c == '\n' || c == '\r') c = ' ';
  return m.empty() ? "unreadable" : m;
}

}  // namespace

void print_description(const json& d, std::ostream& out) {
  out << d.value("file", std::string()) << ": " << d.value("kind", std::string()) << "\n";
  for (const auto& [k, v] : d.items())
    if (k != "file" && k != "kind") print_value(k, v, "  ", out);
}

int run_inspect(const std::vector<std::string>& files, bool as_json, std::ostream& out, std::ostream& err) {
  int status = 0;
  json all = json::array();
  for (const std::string& f : files) {
    try {
      json d = describe(f);
      if (as_json)
        all.push_back(std::move(d));
      else
        print_description(d, out);
    } catch (const std::exception& e) {
      err << "vexal: " << f << ": " << flat_message(e.what()) << "\n";
      if (as_json) all.push_back({{"file", f}, {"error", flat_message(e.what())}});
      status = 1;
    }
  }
  if (as_json) out << all.dump(2) << "\n";
  return status;
}

}  // namespace vexal::cmd
