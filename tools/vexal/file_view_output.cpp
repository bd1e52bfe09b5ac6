// vexal inspect's output: the descriptions as text or JSON, one failing file at a time.
#include <iostream>
#include <string>

#include "file_errors.h"
#include "file_view.h"
#include "text.h"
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
std::string flat_message(const std::string& m) {
  std::string s = single_line(m);
  return s.empty() ? "unreadable" : s;
}

// An entry of a streamed list in the form print_value gives an array's entries.
void print_entry(size_t i, const json& x, std::ostream& out) {
  if (x.is_object())
    out << "    [" << i << "] " << one_line(x) << "\n";
  else
    print_value("[" + std::to_string(i) + "]", x, "    ", out);
}

}  // namespace

void print_description(const Description& d, std::ostream& out) {
  out << d.head.value("file", std::string()) << ": " << d.head.value("kind", std::string()) << "\n";
  for (const auto& [k, v] : d.head.items())
    if (k != "file" && k != "kind") print_value(k, v, "  ", out);
  if (d.list_key.empty()) return;
  // Scalars on one line, the first 16 of them; entries with fields one line each.
  size_t i = 0;
  bool scalars = true;
  std::string line;
  d.each([&](const json& x) {
    if (i == 0) scalars = !x.is_structured();
    if (!scalars) {
      if (i == 0) out << "  " << d.list_key << ": " << d.list_size << "\n";
      print_entry(i, x, out);
    } else if (i < 16) {
      line += (i ? ", " : "") + scalar(x);
    }
    ++i;
  });
  if (scalars) {
    if (i > 16) line += ", ... (" + std::to_string(i) + " in all)";
    out << "  " << d.list_key << ": " << line << "\n";
  } else if (i == 0) {
    out << "  " << d.list_key << ": 0\n";
  }
}

void print_json(const Description& d, std::ostream& out) {
  std::string head = d.head.dump(2);
  if (d.list_key.empty()) {
    out << head;
    return;
  }
  head.resize(head.rfind('}'));
  while (!head.empty() && (head.back() == '\n' || head.back() == ' ')) head.pop_back();
  out << head << (head.size() > 1 ? "," : "") << "\n  " << json(d.list_key).dump() << ": [";
  size_t i = 0;
  d.each([&](const json& x) { out << (i++ ? ",\n    " : "\n    ") << x.dump(); });
  out << (i ? "\n  ]\n}" : "]\n}");
}

int run_inspect(const std::vector<std::string>& files, bool as_json, bool summary, std::ostream& out,
                std::ostream& err) {
  int status = 0;
  size_t shown = 0;
  if (as_json) out << "[";
  for (const std::string& f : files) {
    if (as_json) out << (shown++ ? ",\n" : "\n");
    try {
      const Description d = summary ? summarise(f) : describe(f);
      if (as_json)
        print_json(d, out);
      else
        print_description(d, out);
    } catch (const FileError& e) {
      err << "vexal: inspect: " << flat_message(e.what()) << "\n";
      if (as_json) out << json({{"file", f}, {"error", flat_message(e.what())}}).dump(2);
      status = 1;
    } catch (const std::exception& e) {
      err << "vexal: inspect: " << f << ": " << flat_message(e.what()) << "\n";
      if (as_json) out << json({{"file", f}, {"error", flat_message(e.what())}}).dump(2);
      status = 1;
    }
  }
  if (as_json) out << "\n]\n";
  return status;
}

}  // namespace vexal::cmd
