// The kill campaign: each writer of the library and of the vexal command runs in a child that
// is killed with SIGKILL at random moments, and, for the library's writers, right before and
// right after each rename it makes. Every time the target must read back as the old or the
// new content byte for byte (or, for a writer of several calls, as it stood after one of
// them), and the next open or save must leave no temporary beside it.
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "vexal/vexal.h"

namespace fs = std::filesystem;

// The library's renames go through this definition of the program's own: a child told to
// dies right before or right after the rename of that number.
static int g_renames = 0, g_kill_before = 0, g_kill_after = 0;
extern "C" __attribute__((visibility("default"))) int rename(const char* from, const char* to) {
  ++g_renames;
  if (g_renames == g_kill_before) ::kill(::getpid(), SIGKILL);
  const int r = ::renameat(AT_FDCWD, from, AT_FDCWD, to);
  if (g_renames == g_kill_after) ::kill(::getpid(), SIGKILL);
  return r;
}

// The same for the library's positioned writes: a child told to dies before the write of that
// number, as a writer killed between two pieces of a file it rewrites.
static int g_writes = 0, g_kill_at_write = 0;
extern "C" __attribute__((visibility("default"))) ssize_t pwrite(int fd, const void* p, size_t n, off_t at) {
  if (++g_writes == g_kill_at_write) ::kill(::getpid(), SIGKILL);
  return static_cast<ssize_t>(::syscall(SYS_pwrite64, fd, p, n, at));
}

namespace {

using Bytes = std::string;
using Tree = std::map<std::string, Bytes>;  // what a target reads back as, by name

Bytes bytes_of(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

void put(const fs::path& p, const Bytes& b) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(b.data(), std::streamsize(b.size()));
}

std::u16string host(const fs::path& p) {
  const std::string s = p.string();
  return std::u16string(s.begin(), s.end());
}

// A DUVA file as read back: its title's date is the clock's, not the content's.
Bytes duva_content(const fs::path& p) {
  Bytes b = bytes_of(p);
  if (b.size() >= 28) std::fill(b.begin() + 20, b.begin() + 28, '\0');
  return b;
}

// A TOLM recording as the library reads it back: the descriptor, and the values (and X
// values) of each channel it lists. Opening it first completes a change a writer left.
void tolm_content(const fs::path& descriptor, const std::string& prefix, Tree& t) {
  if (!fs::exists(descriptor)) return;
  std::unique_ptr<TTOLMFile> f(TTOLMFileCreate(host(descriptor), 0));
  // The facade gives each new channel a random ChanID: not part of what is compared.
  Bytes desc = bytes_of(descriptor), kept;
  for (size_t at = 0; at < desc.size();) {
    size_t nl = desc.find('\n', at);
    nl = nl == Bytes::npos ? desc.size() : nl + 1;
    if (desc.compare(at, 7, "ChanID=") != 0) kept += desc.substr(at, nl - at);
    at = nl;
  }
  t[prefix + descriptor.filename().string()] = kept;
  for (int32_t i = 0; i < f->Nchan; ++i) {
    int32_t n = 0;
    TTwoPChar b{};
    TTOLMFileGet2buffer(f.get(), i, n, b);
    const std::string name(f->SectNames[size_t(i)].begin(), f->SectNames[size_t(i)].end());
    t[prefix + name + ".dat"] = Bytes(reinterpret_cast<const char*>(b[0]), size_t(n));
    if (b[1]) t[prefix + name + ".x"] = "with X values";
    delete[] b[0];
    delete[] b[1];
  }
}

// Whatever lies in dir under a temporary name: fresh files, staging directories, journals.
std::vector<std::string> temporaries(const fs::path& dir) {
  std::vector<std::string> found;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); it != fs::recursive_directory_iterator(); ++it) {
    const std::string n = it->path().filename().string();
    if (n.ends_with(".~wr") || n.ends_with(".~jr")) found.push_back(fs::relative(it->path(), dir).string());
  }
  return found;
}

struct Writer {
  std::string name;
  std::function<void(const fs::path&)> prepare;  // the old state
  // The write itself; mark() after each call that must land whole (the reference run keeps
  // the state there as acceptable too).
  std::function<void(const fs::path&, const std::function<void()>& mark)> write;
  std::function<Tree(const fs::path&)> read;  // the target as it reads back
  std::function<void(const fs::path&)> next;  // the next open or save of the target
  // For the command's writers: the program and its arguments, run in place of the child.
  std::string program = {};
  std::function<std::string(const fs::path&)> args = {};
  // A writer of several files, each saved whole on its own: each must be old or new.
  bool each_file = false;
  bool in_process() const { return !args; }
};

TPassp passport(const char* name, uint8_t fy, float freq, const char* units, uint8_t fx = 0) {
  TPassp p{};
  p.ParName = std::string(name);
  p.FormatY = fy;
  p.FormatX = fx;
  p.Freq = freq;
  p.K1 = 1;
  p.YUnits = std::string(units);
  return p;
}

template <class T>
std::vector<T> ramp(size_t n, T step) {
  std::vector<T> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = T(step * T(i % 30000));
  return v;
}

constexpr size_t kValues = 400000;  // a few hundred kilobytes a channel

const fs::path kDesc = fs::path("r") / "r.tolm";

Tree read_tolm(const fs::path& d) {
  Tree t;
  tolm_content(d / kDesc, "", t);
  return t;
}
Tree read_duva(const fs::path& d) {
  Tree t;
  if (fs::exists(d / "a.usm")) t["a.usm"] = duva_content(d / "a.usm");
  return t;
}
void open_tolm(const fs::path& d) {
  if (fs::exists(d / kDesc)) std::unique_ptr<TTOLMFile>(TTOLMFileCreate(host(d / kDesc), 0));
}
void open_duva(const fs::path& d) {
  if (fs::exists(d / "a.usm")) std::unique_ptr<TUSMLFile>(TUSMLFileCreate(host(d / "a.usm"), 0x20));
}

void tolm_with(const fs::path& d, std::initializer_list<const char*> names) {
  std::unique_ptr<TTOLMFile> t(TTOLMFileCreateNew(host(d / "r"), u"rig", u"run", 0, 0, 0));
  const auto v = ramp<int16_t>(kValues, 3);
  for (const char* n : names) {
    const TPassp p = passport(n, 2, 1000, "V");
    t->AddBuffer(int32_t(v.size()), v.data(), nullptr, &p);
  }
}

void duva_with(const fs::path& d, std::initializer_list<const char*> names) {
  std::unique_ptr<TUSMLFile> u(TUSMLFileCreateNew(host(d / "a.usm"), u"rig", u"run", 0, 0, 0));
  const auto v = ramp<int16_t>(kValues, 5);
  for (const char* n : names) {
    TPassp p = passport(n, 2, 1000, "V");
    p.Length = int32_t(v.size());
    u->AddBuffer(int32_t(v.size()), v.data(), &p);
  }
}

// A plain file that one call of the library saves whole.
Writer file_writer(const std::string& name, const std::string& file,
                   std::function<void(const fs::path&)> save) {
  return {name, [file](const fs::path& d) { put(d / file, "the old " + file + "\n"); },
          [save](const fs::path& d, const std::function<void()>&) { save(d); },
          [file](const fs::path& d) {
            Tree t;
            if (fs::exists(d / file)) t[file] = bytes_of(d / file);
            return t;
          },
          save};
}

std::vector<Writer> library_writers() {
  std::vector<Writer> w;
  w.push_back({"TOLM create", [](const fs::path&) {},
               [](const fs::path& d, const std::function<void()>& mark) {
                 std::unique_ptr<TTOLMFile> t(TTOLMFileCreateNew(host(d / "r"), u"rig", u"run", 0, 0, 0));
                 mark();
                 const auto y = ramp<float>(kValues, 0.5f);
                 const auto x = ramp<double>(kValues, 0.25);
                 const TPassp p = passport("A", 4, 100, "mm", 8);
                 t->AddBuffer(int32_t(y.size()), y.data(), x.data(), &p);
               },
               read_tolm, nullptr});
  w.push_back({"TOLM add", [](const fs::path& d) { tolm_with(d, {"A"}); },
               [](const fs::path& d, const std::function<void()>&) {
                 std::unique_ptr<TTOLMFile> t(TTOLMFileCreate(host(d / kDesc), 0));
                 const auto y = ramp<float>(kValues, 0.5f);
                 const TPassp p = passport("B", 4, 100, "mm");
                 t->AddBuffer(int32_t(y.size()), y.data(), nullptr, &p);
               },
               read_tolm, open_tolm});
  // New values of another width, rate and units under the old name, now with X values: a
  // mix of old and new shows in the descriptor against the value files.
  w.push_back({"TOLM replace",
               [](const fs::path& d) {
                 tolm_with(d, {"A", "B"});
               },
               [](const fs::path& d, const std::function<void()>&) {
                 std::unique_ptr<TTOLMFile> t(TTOLMFileCreate(host(d / kDesc), 0));
                 const auto y = ramp<double>(kValues + 1000, 0.125);
                 const auto x = ramp<float>(kValues + 1000, 2.0f);
                 const TPassp p = passport("A", 8, 2000, "mm", 4);
                 t->AddBuffer(int32_t(y.size()), y.data(), x.data(), &p);
               },
               read_tolm, open_tolm});
  w.push_back({"TOLM delete",
               [](const fs::path& d) {
                 tolm_with(d, {"A", "B"});
               },
               [](const fs::path& d, const std::function<void()>&) {
                 std::unique_ptr<TTOLMFile> t(TTOLMFileCreate(host(d / kDesc), 0));
                 t->DeletePar("A");
               },
               read_tolm, open_tolm});
  w.push_back({"DUVA create", [](const fs::path&) {},
               [](const fs::path& d, const std::function<void()>& mark) {
                 std::unique_ptr<TUSMLFile> u(TUSMLFileCreateNew(host(d / "a.usm"), u"rig", u"run", 0, 0, 0));
                 mark();
                 const auto v = ramp<float>(kValues, 0.5f);
                 TPassp p = passport("A", 4, 100, "mm");
                 p.Length = int32_t(v.size());
                 u->AddBuffer(int32_t(v.size()), v.data(), &p);
               },
               read_duva, nullptr});
  w.push_back({"DUVA add",
               [](const fs::path& d) {
                 duva_with(d, {"A", "B"});
               },
               [](const fs::path& d, const std::function<void()>&) {
                 std::unique_ptr<TUSMLFile> u(TUSMLFileCreate(host(d / "a.usm"), 0x20 | 2));
                 const auto v = ramp<float>(kValues, 0.5f);
                 TPassp p = passport("C", 4, 100, "mm");
                 p.Length = int32_t(v.size());
                 u->AddBuffer(int32_t(v.size()), v.data(), &p);
               },
               read_duva, open_duva});
  w.push_back({"DUVA delete",
               [](const fs::path& d) {
                 duva_with(d, {"A", "B", "C"});
               },
               [](const fs::path& d, const std::function<void()>&) {
                 std::unique_ptr<TUSMLFile> u(TUSMLFileCreate(host(d / "a.usm"), 0x20 | 2));
                 u->DeletePar(1);
               },
               read_duva, open_duva});
  w.push_back(file_writer("configuration save", "a.lfm", [](const fs::path& d) {
    std::unique_ptr<TCfgZov> c(TCfgZOVCreate("@ZOV"));
    c->InitDefault();
    c->CountSensors = 96;
    for (auto& s : c->Sensors) s.NameSensor = std::u16string(60, u's');
    c->SaveToFile(host(d / "a.lfm"));
  }));
  w.push_back(file_writer("gate save", "a.gts", [](const fs::path& d) {
    std::unique_ptr<TAngleGates> g(TAngleGatesCreate(u""));
    for (int k = 0; k < 60000; ++k) {
      TAngleGate gt{};
      gt.Chan = uint8_t(k % 20);
      gt.Blade = uint8_t(k % 200);
      g->AddGt(gt);
    }
    g->Gates2File(host(d / "a.gts"), u"blades", u"text");
  }));
  w.push_back(file_writer("ini save", "a.ini", [](const fs::path& d) {
    std::unique_ptr<TIniF> f(TIniFCreate(host(d / "a.ini")));
    std::vector<int32_t> v(60000, 12345);
    f->WriteIntArr(u"S", u"V", v.data(), int32_t(v.size()));
  }));
  w.push_back(file_writer("recent-log save", "recentfiles.log", [](const fs::path& d) {
    vexal::ui::TComponent owner(nullptr);
    std::unique_ptr<TRecentList> r(TRecentListCreate(host(d), new vexal::ui::TMenuItem(&owner), nullptr));
    std::vector<std::u16string> names;
    for (char16_t c : {u'a', u'b', u'c', u'd'}) names.push_back(u"/" + std::u16string(3000, c) + u".usm");
    r->UpdateProc(names);
  }));
  // A recording that may not exist yet is saved next by being created again.
  for (Writer& x : w)
    if (!x.next) x.next = [write = x.write](const fs::path& d) { write(d, [] {}); };
  return w;
}

// Becomes the command with args (split at blanks; no blank inside one).
[[noreturn]] void exec_command(const std::string& vexal, const std::string& args) {
  {
    std::vector<std::string> parts = {vexal};
    for (size_t at = 0; at < args.size();) {
      size_t sp = args.find(' ', at);
      if (sp == std::string::npos) sp = args.size();
      parts.push_back(args.substr(at, sp - at));
      at = sp + 1;
    }
    std::vector<char*> argv;
    for (auto& p : parts) argv.push_back(p.data());
    argv.push_back(nullptr);
    const int devnull = ::open("/dev/null", O_WRONLY);
    ::dup2(devnull, 1);
    ::dup2(devnull, 2);
    ::execv(vexal.c_str(), argv.data());
  }
  ::_exit(127);
}

// Runs the command with args and waits for it.
int run_command(const std::string& vexal, const std::string& args) {
  const pid_t pid = ::fork();
  if (pid == 0) exec_command(vexal, args);
  if (pid < 0) return -1;
  int st = 0;
  ::waitpid(pid, &st, 0);
  return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

// Every file under the targets, DUVA files without their date, TOLM recordings as read back.
Tree read_outputs(const fs::path& d, const std::vector<std::string>& targets) {
  Tree t;
  for (const std::string& name : targets) {
    const fs::path p = d / name;
    std::error_code ec;
    if (!fs::exists(p, ec)) continue;
    if (fs::is_directory(p)) {
      const fs::path desc = p / (p.filename().string() + ".tolm");
      if (fs::exists(desc))
        tolm_content(desc, name + "/", t);
      else
        t[name] = "a directory without its descriptor";
    } else {
      t[name] = name.ends_with(".usm") ? duva_content(p) : bytes_of(p);
    }
  }
  return t;
}

std::vector<Writer> command_writers(const std::string& vexal, const fs::path& work) {
  // One source for every run: a recording of 20 channels.
  const fs::path src = work / "source";
  fs::create_directories(src);
  {
    std::unique_ptr<TTOLMFile> t(TTOLMFileCreateNew(host(src / "in"), u"rig", u"run", 0, 0, 0));
    const auto v = ramp<float>(60000, 0.5f);
    for (int k = 0; k < 20; ++k) {
      const std::string n = "ch" + std::to_string(k);
      const TPassp p = passport(n.c_str(), 4, 100, "mm");
      t->AddBuffer(int32_t(v.size()), v.data(), nullptr, &p);
    }
  }
  const std::string in = (src / "in" / "in.tolm").string();
  std::vector<std::string> demo_files = {"demo.lfm", "demo.gts",  "demo.rbd", "popravk.dat",
                                         "demo.bld", "demo_tolm", "demo.usm", "resonance.svg"};
  std::vector<std::string> export_files;
  for (int k = 0; k < 20; ++k) export_files.push_back("ch" + std::to_string(k) + ".csv");
  const auto outputs = [](std::vector<std::string> names) {
    return [names](const fs::path& d) { return read_outputs(d, names); };
  };
  std::vector<Writer> w;
  // Each is run again (with what makes it replace its outputs) as the next save.
  const auto add = [&](const std::string& name, std::function<void(const fs::path&)> prepare,
                       std::function<std::string(const fs::path&)> args, std::vector<std::string> targets,
                       const std::string& again, bool each_file) {
    Writer x{name, std::move(prepare), nullptr, outputs(std::move(targets)), nullptr, vexal, args, each_file};
    x.write = [vexal, args](const fs::path& d, const std::function<void()>&) { run_command(vexal, args(d)); };
    x.next = [vexal, args, again](const fs::path& d) { run_command(vexal, args(d) + again); };
    w.push_back(std::move(x));
  };
  add(
      "convert to DUVA", [](const fs::path&) {},
      [in](const fs::path& d) { return "convert " + in + " " + (d / "out.usm").string(); }, {"out.usm"},
      " --force", false);
  add(
      "convert to TOLM", [](const fs::path&) {},
      [in](const fs::path& d) { return "convert " + in + " " + (d / "out").string(); }, {"out"}, " --force",
      false);
  add(
      "export", [](const fs::path&) {},
      [in](const fs::path& d) { return "export " + in + " --format csv --out " + d.string(); }, export_files,
      " --force", true);
  add(
      "plot", [](const fs::path& d) { put(d / "p.svg", "<svg>the old picture</svg>\n"); },
      [in](const fs::path& d) {
        return "plot " + in + " ch0 ch1 ch2 ch3 --force -o " + (d / "p.svg").string();
      },
      {"p.svg"}, "", false);
  // Over the files of an earlier run, which are the old content.
  add(
      "demo", [vexal](const fs::path& d) { run_command(vexal, "demo --quiet --out " + d.string()); },
      [](const fs::path& d) { return "demo --quiet --out " + d.string(); }, demo_files, "", true);
  return w;
}

struct Totals {
  int runs = 0, bad = 0, stale = 0;
};

// One run of the writer in a child on a copy of the old state, killed as told; what it left
// must be one of the acceptable states, and the next open or save must clear its temporaries.
void one_run(const Writer& w, const fs::path& old, const fs::path& d, const std::vector<Tree>& ok,
             const Tree& fresh, double delay_s, int before, int after, int write, Totals& tot,
             const std::string& how) {
  fs::remove_all(d);
  fs::copy(old, d, fs::copy_options::recursive);
  const pid_t pid = ::fork();
  if (pid < 0) {
    // Never a kill of -1: that would reach every process of the user.
    ++tot.bad;
    std::printf("%s, %s: no child (%s)\n", w.name.c_str(), how.c_str(), std::strerror(errno));
    return;
  }
  if (pid == 0) {
    g_renames = 0;
    g_kill_before = before;
    g_kill_after = after;
    g_writes = 0;
    g_kill_at_write = write;
    if (!w.in_process()) exec_command(w.program, w.args(d));
    try {
      w.write(d, [] {});
    } catch (...) {
      ::_exit(3);
    }
    ::_exit(0);
  }
  if (delay_s >= 0) {
    const timespec ts{time_t(delay_s), long((delay_s - double(time_t(delay_s))) * 1e9)};
    ::nanosleep(&ts, nullptr);
    ::kill(pid, SIGKILL);
  }
  int st = 0;
  ::waitpid(pid, &st, 0);
  ++tot.runs;
  Tree got;
  std::string error;
  try {
    got = w.read(d);
  } catch (const std::exception& e) {
    error = e.what();
  }
  bool fine = std::find(ok.begin(), ok.end(), got) != ok.end();
  if (w.each_file) {
    fine = true;
    for (const auto& [k, v] : got)
      fine = fine && ((fresh.count(k) && fresh.at(k) == v) || (ok[0].count(k) && ok[0].at(k) == v));
  }
  if (!error.empty() || !fine) {
    ++tot.bad;
    std::printf("%s, %s: neither the old nor the new content%s%s\n", w.name.c_str(), how.c_str(),
                error.empty() ? "" : ": ", error.c_str());
    for (const auto& [k, v] : got)
      std::printf("  %s: %zu bytes%s\n", k.c_str(), v.size(),
                  fresh.count(k) && fresh.at(k) == v ? " (new)"
                                                     : (ok[0].count(k) && ok[0].at(k) == v ? " (old)" : ""));
  }
  try {
    w.next(d);
  } catch (const std::exception&) {
  }
  const auto left = temporaries(d);
  if (!left.empty()) {
    ++tot.stale;
    std::printf("%s, %s: %s left after the next open or save\n", w.name.c_str(), how.c_str(),
                left[0].c_str());
  }
}

double seconds_since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

void campaign(const Writer& w, const fs::path& base, int kills, std::mt19937& rng, Totals& tot) {
  std::string dir = w.name;  // the command's arguments are split at blanks
  std::replace(dir.begin(), dir.end(), ' ', '_');
  // The reference run writes where the killed runs write: outputs may name their directory.
  const fs::path old = base / (dir + "-old"), d = base / (dir + "-run");
  fs::create_directories(old);
  w.prepare(old);
  // The reference: the old state, each state a call leaves, the new state.
  std::vector<Tree> ok = {w.read(old)};
  fs::copy(old, d, fs::copy_options::recursive);
  g_renames = g_writes = 0;
  g_kill_before = g_kill_after = g_kill_at_write = 0;
  w.write(d, [&] { ok.push_back(w.read(d)); });
  const int renames = g_renames, writes = g_writes;
  const Tree fresh = w.read(d);
  ok.push_back(fresh);
  if (fresh == ok[0]) {
    ++tot.bad;
    std::printf("%s: the write changed nothing\n", w.name.c_str());
  }
  // How long an unkilled run in a child takes; the kills fall anywhere in it.
  const int runs_before = tot.runs;
  auto t0 = std::chrono::steady_clock::now();
  one_run(w, old, d, ok, fresh, -1, 0, 0, 0, tot, "not killed");
  const double span = seconds_since(t0);
  std::uniform_real_distribution<double> at(0, span * 1.1);
  for (int k = 0; k < kills; ++k) {
    const double s = at(rng);
    one_run(w, old, d, ok, fresh, s, 0, 0, 0, tot, "killed at " + std::to_string(int(s * 1e6)) + " us");
  }
  int write_kills = 0;
  if (w.in_process()) {
    for (int r = 1; r <= renames; ++r) {
      one_run(w, old, d, ok, fresh, -1, r, 0, 0, tot, "killed before rename " + std::to_string(r));
      one_run(w, old, d, ok, fresh, -1, 0, r, 0, tot, "killed after rename " + std::to_string(r));
    }
    // Before writes spread over the whole run, the first and the last among them.
    const int step = std::max(1, writes / 10);
    for (int k = 1; k <= writes; k += (k + step > writes && k != writes ? writes - k : step), ++write_kills)
      one_run(w, old, d, ok, fresh, -1, 0, 0, k, tot, "killed before write " + std::to_string(k));
  }
  std::printf(
      "%-20s %3d runs (%d random kills within %.0f ms, %d renames killed on either side, %d writes)\n",
      w.name.c_str(), tot.runs - runs_before, kills, span * 1.1e3, renames, write_kills);
  std::fflush(stdout);
  fs::remove_all(old);
  fs::remove_all(d);
}

}  // namespace

// kill_host library|command [VEXAL] [KILLS] [WRITER]: the writers of a group, or the one named.
int main(int argc, char** argv) {
  const std::string group = argc > 1 ? argv[1] : "library";
  const int kills = argc > 3 ? std::atoi(argv[3]) : 30;
  // A real file system: the build tree's, not a RAM disk.
  const fs::path base = fs::current_path() / ("kill-campaign-" + group + "-" + std::to_string(::getpid()));
  fs::create_directories(base);
  std::mt19937 rng(std::random_device{}());
  Totals tot;
  const std::vector<Writer> all =
      group == "command" ? command_writers(argc > 2 ? argv[2] : "vexal", base) : library_writers();
  for (const Writer& w : all)
    if (argc <= 4 || w.name == argv[4]) campaign(w, base, kills, rng, tot);
  std::printf("%d runs: %d mixed or corrupt, %d with temporaries after the next open or save\n", tot.runs,
              tot.bad, tot.stale);
  std::error_code ec;
  fs::remove_all(base, ec);
  return tot.bad || tot.stale ? 1 : 0;
}
