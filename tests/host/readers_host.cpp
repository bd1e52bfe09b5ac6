// A host that names things that are not files of their kind where the library expects a file
// to read: a FIFO, /dev/zero, a directory, the NUL device, a 3 GB sparse file. Every reader
// must refuse them with the library's own error, at once, without waiting for a writer and
// without reading them whole (the address space is limited to prove it).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <typeinfo>
#include <vector>

#include "vexal/vexal.h"

#if !defined(_WIN32)
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

int failures = 0;

std::u16string u16(const fs::path& p) {
#if defined(_WIN32)
  std::wstring w = p.wstring();
  return std::u16string(w.begin(), w.end());
#else
  std::string s = p.string();
  return std::u16string(s.begin(), s.end());  // the test paths are ASCII
#endif
}

// The readers, each given the name of its file.
struct Reader {
  const char* what;
  const char* ext;
  std::function<void(const fs::path&)> read;
  // Loads the whole file by its contract: a huge file can only fail for want of memory.
  bool whole = false;
};

TCfgZov* shrouded_cfg() {
  TCfgZov* c = TCfgZOVCreate("@ZOV");
  TCfgZOVInitDefault(c);
  c->CountStage = 1;
  c->Stages[0].TypeStage = tsBandag;
  c->Stages[0].CountBlade = 5;
  return c;
}

const std::vector<Reader>& readers() {
  static const std::vector<Reader> all = {
      {"configuration", ".lfm",
       [](const fs::path& p) {
         std::unique_ptr<TCfgZov> c(TCfgZOVCreate("@ZOV"));
         TConfigLoadFromFile(c.get(), u16(p));
       }},
      {"recording configuration", ".rbd",
       [](const fs::path& p) {
         std::unique_ptr<TCfgRecBlade> c(TCfgRecBladeCreate(nullptr, nullptr, "@RECBLD"));
         TConfigLoadFromFile(c.get(), u16(p));
       }},
      {"gate file", ".gts", [](const fs::path& p) { delete TAngleGatesCreate(u16(p)); }},
      {"coefficient file", ".dat",
       [](const fs::path& p) {
         std::unique_ptr<TCfgZov> c(shrouded_cfg());
         c->NmPopravk = p.string();
         ReadKfFromFile(*c, false);
       }},
      {"drift file", ".dat",
       [](const fs::path& p) {
         std::unique_ptr<TCfgZov> c(shrouded_cfg());
         c->NmSnom = p.string();
         ReadSnom(*c, false);
       }},
      {"deviation file", ".dat",
       [](const fs::path& p) {
         std::unique_ptr<TCfgZov> c(shrouded_cfg());
         c->NmXnom = p.string();
         ReadXnom(*c, false);
       }},
      {"signature file", "", [](const fs::path& p) { delete TTachoDetectorCreate(64, u16(p)); }},
      {"TOLM descriptor", ".tolm", [](const fs::path& p) { delete TTOLMFileCreate(u16(p), 0); }},
      {"ini file", ".ini",
       [](const fs::path& p) {
         std::unique_ptr<TMemIniF> m(TMemIniFCreate(u16(p)));
         int32_t v[2];
         m->ReadIntArr(u"s", u"k", 0, v, 2);
       }},
      {"DUVA file", ".usm", [](const fs::path& p) { delete TUSMLFileCreate(u16(p), 0); }},
      {"data file", ".usm", [](const fs::path& p) { delete TDataFCreate(u16(p), 0); }},
      {"binary block", ".bin",
       [](const fs::path& p) {
         uint8_t block[64];
         ReadBinFile(u16(p), sizeof block, block);
       }},
      {"header file", ".bld",
       [](const fs::path& p) {
         uint32_t size = 0;
         std::free(FileMapping(u16(p), size));
       },
       true},
  };
  return all;
}

enum class Outcome { Refused, LibraryErrorOrRead };

// What a reader did: the kind of error it raised, or "read".
std::string run(const Reader& r, const fs::path& p) {
  try {
    r.read(p);
    return "read";
  } catch (const vexal::FileOpenError&) {
    return "FileOpenError";
  } catch (const vexal::Error& e) {
    return std::string("library error: ") + e.what();
  } catch (const std::bad_alloc&) {
    return "std::bad_alloc";
  } catch (const std::exception& e) {
    return std::string("foreign error: ") + e.what();
  }
}

void expect(const char* input, const Reader& r, const fs::path& p, Outcome want) {
  const std::string got = run(r, p);
  const bool ok =
      want == Outcome::Refused ? got == "FileOpenError" : got == "read" || got.rfind("library error", 0) == 0;
  std::printf("%-6s %-18s %-24s %s\n", ok ? "ok" : "FAIL", input, r.what, got.c_str());
  if (!ok) ++failures;
}

#if !defined(_WIN32)
// Room for the program as it stands and half a gigabyte more: a reader that took a 3 GB
// file whole would fail. (The sanitizers reserve their shadow memory beforehand, so there is
// no limit under them.)
bool limit_address_space() {
#if defined(__SANITIZE_ADDRESS__)
  return false;
#endif
  std::ifstream statm("/proc/self/statm");
  unsigned long pages = 0;
  statm >> pages;
  rlimit lim{};
  lim.rlim_cur = lim.rlim_max = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(512) << 20);
  return setrlimit(RLIMIT_AS, &lim) == 0;
}
#endif

}  // namespace

int main() {
  const fs::path dir =
      fs::temp_directory_path() / ("vexal-readers-" + std::to_string(std::random_device{}()));
  fs::create_directories(dir);

  for (const Reader& r : readers()) {
    const fs::path d = dir / "directory" / (std::string("a") + r.ext);
    fs::create_directories(d);
    expect("directory", r, d, Outcome::Refused);
  }

#if defined(_WIN32)
  // A device name is a device whatever directory or extension goes with it.
  for (const Reader& r : readers())
    expect("NUL device", r, dir / (std::string("NUL") + r.ext), Outcome::Refused);
  const bool bounded = true;  // a 32-bit process
#else
  fs::create_directories(dir / "fifo");
  fs::create_directories(dir / "zero");
  for (const Reader& r : readers()) {
    // Nobody writes to the FIFO: a reader that opened it plainly would wait for ever.
    const fs::path f = dir / "fifo" / (std::string("f") + r.ext);
    if (!fs::exists(f) && mkfifo(f.c_str(), 0600) != 0) std::perror("mkfifo");
    expect("FIFO", r, f, Outcome::Refused);
    const fs::path z = dir / "zero" / (std::string("z") + r.ext);
    if (!fs::exists(z)) fs::create_symlink("/dev/zero", z);
    expect("/dev/zero", r, z, Outcome::Refused);
  }
  const bool bounded = limit_address_space();
#endif

  // Files of zeros that take no room, of 1 GB and 3 GB: each reader finds it is not its kind
  // of file (or reads the little it needs of it) with its own error, never running out of
  // memory.
  for (const int gb : {1, 3}) {
    const fs::path big = dir / ("sparse" + std::to_string(gb));
    fs::create_directories(big);
    const std::string input = std::to_string(gb) + " GB sparse file";
    for (const Reader& r : readers()) {
      if (r.whole && !bounded) continue;
      const fs::path f = big / (std::string("big") + r.ext);
      if (!fs::exists(f)) {
        std::ofstream(f, std::ios::binary).put('\0');
        fs::resize_file(f, uint64_t(gb) << 30);
      }
      expect(input.c_str(), r, f, Outcome::LibraryErrorOrRead);
    }
  }

  std::error_code ec;
  fs::remove_all(dir, ec);
  std::printf("%d failure(s)\n", failures);
  return failures == 0 ? 0 : 1;
}
