// Saving through the shared library on real file systems: full and inode-less tmpfs, read-only
// directories and mounts, symbolic and hard links, stray files, names at the length limit.
// Every save either completes or leaves each old file byte for byte as it was.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "vexal/vexal.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

// Raised only by CHECK and turned into the exit status by main. A forked child has its own copy,
// so in_child sends back a word for the parent to check instead of checking there.
static int failures = 0;
// A failed check is printed and counted, and the run goes on. The do/while makes the macro one
// statement, so it can follow an if or a for without braces. what is evaluated only on failure and
// must be a C string, since it goes to %s.
#define CHECK(cond, what)                                                        \
  do {                                                                           \
    if (!(cond)) {                                                               \
      std::printf("%s:%d: %s failed (%s)\n", __FILE__, __LINE__, #cond, (what)); \
      ++failures;                                                                \
    }                                                                            \
  } while (0)

namespace {

using Bytes = std::vector<char>;
using Tree = std::map<std::string, Bytes>;

// Windows paths are UTF-16 already and are copied unit by unit. Elsewhere each byte becomes one
// unit with no decoding, which is right only while the whole path, the temporary directory
// included, is ASCII.
std::u16string host(const fs::path& p) {
#if defined(_WIN32)
  std::wstring w = p.wstring();
  return std::u16string(w.begin(), w.end());
#else
  std::string s = p.string();  // the tests use ASCII names only
  return std::u16string(s.begin(), s.end());
#endif
}

// Replaces whatever the file held. The parent directory must exist, and binary mode keeps the
// "\r\n" of the prepared texts as it is on Windows.
void put(const fs::path& p, const Bytes& b) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(b.data(), std::streamsize(b.size()));
}

// A file that cannot be opened gives an empty vector, just as an empty file does. Where absence
// matters, look at the keys of a snapshot or call fs::exists.
Bytes bytes_of(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Every entry under dir: files with their bytes, so that a stray temporary shows as well.
Tree snapshot(const fs::path& dir, const std::string& skip = "") {
  Tree t;
  // With an error code a directory that cannot be opened gives the end iterator, hence an empty
  // tree and no exception.
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); it != fs::recursive_directory_iterator(); ++it) {
    // Keys are relative and use '/' on all platforms, so trees of different directories compare
    // equal and the names in Writer::files, such as "r/A.dat", can be looked up in them.
    const std::string rel = fs::relative(it->path(), dir).generic_string();
    // rfind at position 0 is a prefix test: "fill12", a file made to use up a disk, is left out,
    // while "refill" would be kept.
    if (rel == skip || rel.rfind("fill", 0) == 0 || rel == "lost+found") continue;
    // is_regular_file follows links, so links are excluded by name; otherwise one would be
    // recorded with the bytes of its target. Directories and links get the marker "<d>", which
    // makes a file turned into either of them show as a difference.
    t[rel] = it->is_regular_file() && !it->is_symlink() ? bytes_of(it->path()) : Bytes{'<', 'd', '>'};
  }
  return t;
}

const Bytes kOld = {'o', 'l', 'd', ' ', 'b', 'y', 't', 'e', 's'};

// A writer makes its old state in a directory, then saves new content into it as a host
// does: every new content is larger than a memory page, so a full disk cannot hold it.
struct Writer {
  // Also part of directory names such as "old-gates", so it must be unique among the writers and
  // valid in a path.
  const char* name;
  // Paths relative to the writer's directory, spelled exactly as snapshot spells its keys: tests
  // call after.at() with them, which throws on a name it does not find.
  std::vector<const char*> files;  // what the save rewrites
  // Gets a directory that exists. It must close what it opens, since the directory is copied right
  // after.
  std::function<void(const fs::path&)> prepare;
  // Reports failure by throwing. It runs many times, each in another copy of the old directory,
  // and must produce the same bytes in each: results are compared with those of one faultless run,
  // so a clock time or the directory's own path in the content would break the tests.
  std::function<void(const fs::path&)> save;
};

// n must equal the count handed to AddBuffer with this passport; duva_all_or_nothing shows a
// passport of 12 with 10 values ending in RangeError. Fields not set here stay value-initialized.
TPassp channel(const char* name, int32_t n) {
  TPassp p{};
  p.ParName = name;
  p.FormatY = 2;
  p.Length = n;
  p.Freq = 1000;
  p.K1 = 1;
  return p;
}

// 6000 values of two bytes are 12000 bytes, nearly three pages of 4096. The old states take only
// the first four values, 8 bytes.
const std::vector<int16_t> kValues(6000, 7);

std::vector<Writer> writers() {
  // Makes a prepare step that puts kOld under the given name. The inner lambda keeps the pointer
  // only, which stays valid after this function returns because the names are string literals.
  const auto old_file = [](const char* f) { return [f](const fs::path& d) { put(d / f, kOld); }; };
  return {
      {"configuration",
       {"a.lfm"},
       old_file("a.lfm"),
       [](const fs::path& d) {
         std::unique_ptr<TCfgZov> c(TCfgZOVCreate("@ZOV"));
         c->InitDefault();
         // 96 names of 60 characters come to 5760, which is past a page even at one byte each.
         c->CountSensors = 96;
         for (auto& s : c->Sensors) s.NameSensor = std::u16string(60, u's');
         c->SaveToFile(host(d / "a.lfm"));
       }},
      {"recording configuration",
       {"a.rbd"},
       old_file("a.rbd"),
       [](const fs::path& d) {
         // Declared before the configuration that is given its address, so it is destroyed after
         // it.
         std::u16string gates;
         std::unique_ptr<TCfgRecBlade> c(TCfgRecBladeCreate(nullptr, &gates, "@RECBLD"));
         c->InitDefault();
         c->Comm = std::u16string(9000, u'c');
         c->SaveToFile(host(d / "a.rbd"));
       }},
      {"gates",
       {"a.gts"},
       old_file("a.gts"),
       [](const fs::path& d) {
         std::unique_ptr<TAngleGates> g(TAngleGatesCreate(u""));
         // The number of gates gives the file its size; the channel numbers run from 0 to 19 and
         // start again, so gate 20 has channel 0.
         for (int k = 0; k < 1200; ++k) {
           TAngleGate gt{};
           gt.Chan = uint8_t(k % 20);
           g->AddGt(gt);
         }
         g->Gates2File(host(d / "a.gts"), u"blades", u"text");
       }},
      {"binary block",
       {"a.bin"},
       old_file("a.bin"),
       [](const fs::path& d) {
         std::vector<uint8_t> block(20000, 0x5a);
         // This function can report failure by its result. Turning false into an exception keeps
         // outcome from calling such a save "saved".
         if (!WriteBinFile(host(d / "a.bin"), int32_t(block.size()), block.data()))
           throw vexal::InOutError("WriteBinFile gave false");
       }},
      {"ini arrays",
       {"a.ini"},
       [](const fs::path& d) {
         const std::string t = "; the host's own\r\n[S]\r\nV0=1\r\n";
         put(d / "a.ini", Bytes(t.begin(), t.end()));
       },
       [](const fs::path& d) {
         std::unique_ptr<TIniF> f(TIniFCreate(host(d / "a.ini")));
         // 2500 numbers of five digits are at least 12500 characters as text, against the single
         // short key of the old file.
         std::vector<int32_t> v(2500, 12345);
         f->WriteIntArr(u"S", u"V", v.data(), int32_t(v.size()));
       }},
      {"recent-files log",
       {"recentfiles.log"},
       [](const fs::path& d) {
         const std::string t = "/old.usm\r\n";
         put(d / "recentfiles.log", Bytes(t.begin(), t.end()));
       },
       [](const fs::path& d) {
         // Declared before the list so that it outlives it: the list is given a menu item created
         // under this owner.
         vexal::ui::TComponent owner(nullptr);
         std::unique_ptr<TRecentList> r(
             TRecentListCreate(host(d), new vexal::ui::TMenuItem(&owner), nullptr));
         std::vector<std::u16string> names;
         // Each name has 1 + 1100 + 4 = 1105 characters, so four make 4420 and pass the 4096 of a
         // page; three would not.
         for (char16_t c : {u'a', u'b', u'c', u'd'})
           names.push_back(u"/" + std::u16string(1100, c) + u".usm");
         r->UpdateProc(names);
       }},
      {"TOLM channel",
       {"r/r.tolm", "r/A.dat"},
       [](const fs::path& d) {
         // The name of the new recording is a directory, and its descriptor takes the same name
         // inside it: "r" gives "r/r.tolm", which the save step opens.
         std::unique_ptr<TTOLMFile> t(TTOLMFileCreateNew(host(d / "r"), u"", u"", 0, 0, 0));
         const TPassp p = channel("A", 4);
         t->AddBuffer(4, kValues.data(), nullptr, &p);
       },
       [](const fs::path& d) {
         std::unique_ptr<TTOLMFile> t(TTOLMFileCreate(host(d / "r" / "r.tolm"), 0));
         // The same name as the prepared channel, so the save replaces A.dat as well as the
         // descriptor. That is why both stand in the list of files.
         TPassp p = channel("A", int32_t(kValues.size()));
         p.YUnits = std::string(5000, 'u');  // the descriptor grows past a page too
         t->AddBuffer(int32_t(kValues.size()), kValues.data(), nullptr, &p);
       }},
      {"DUVA channel",
       {"a.usm"},
       [](const fs::path& d) {
         std::unique_ptr<TUSMLFile> u(TUSMLFileCreateNew(host(d / "a.usm"), u"", u"", 0, 0, 0));
         const TPassp p = channel("A", 4);
         u->AddBuffer(4, kValues.data(), &p);
       },
       [](const fs::path& d) {
         // The 2 in the mode lets the file be changed; duva_all_or_nothing opens with 0 in its
         // place and expects AddBuffer to fail. Channel B is added to the A already there.
         std::unique_ptr<TUSMLFile> u(TUSMLFileCreate(host(d / "a.usm"), 0x40 | 2));
         const TPassp p = channel("B", int32_t(kValues.size()));
         u->AddBuffer(int32_t(kValues.size()), kValues.data(), &p);
       }},
  };
}

// "saved", or the kind of library error, or "other".
std::string outcome(const Writer& w, const fs::path& dir) {
  // The two file errors are caught before vexal::Error, because a handler for a base class placed
  // first would take the derived kinds too and the tests could not tell them apart.
  try {
    w.save(dir);
    return "saved";
  } catch (const vexal::FileOpenError&) {
    return "FileOpenError";
  } catch (const vexal::InOutError&) {
    return "InOutError";
  } catch (const vexal::Error& e) {
    // The message makes this differ from each expected word, so the check fails and, in the tmpfs
    // and attribute tests, prints the library's own text.
    return std::string("Error: ") + e.what();
  } catch (...) {
    // Nothing may escape from here: in a forked child an exception would unwind into the parent's
    // code and run the remaining tests twice.
    return "other";
  }
}

// Per writer: the old state, and the state after a save that met no fault.
struct States {
  // Stays as prepared, since the faultless save runs in a copy. Tests copy it again for each run
  // of their own.
  fs::path old_dir;
  Tree before, after;
};

// Each test passes a base of its own. The directories are named after the writer alone, and
// fs::copy without an overwrite option fails on files that exist, so two tests sharing a base
// would collide.
States states(const Writer& w, const fs::path& base) {
  States s;
  s.old_dir = base / (std::string("old-") + w.name);
  fs::create_directories(s.old_dir);
  w.prepare(s.old_dir);
  s.before = snapshot(s.old_dir);
  const fs::path done = base / (std::string("done-") + w.name);
  fs::copy(s.old_dir, done, fs::copy_options::recursive);
  const std::string got = outcome(w, done);
  CHECK(got == "saved", w.name);
  s.after = snapshot(done);
  // Were the two trees equal, a save that did nothing would pass for a completed one, and the
  // tests built on them would prove nothing.
  CHECK(s.after != s.before, w.name);
  return s;
}

// Stray files under the names that temporary files used to have stay as they are.
void stray_files_stay(const std::vector<Writer>& all, const fs::path& base) {
  for (const Writer& w : all) {
    const States s = states(w, base / "stray");
    const fs::path d = base / "stray" / (std::string("run-") + w.name);
    fs::copy(s.old_dir, d, fs::copy_options::recursive);
    Tree expect = s.after;
    for (const char* f : w.files)
      for (const char* tail : {".~sav", ".~wr"}) {
        const Bytes stray = {'s', 't', 'r', 'a', 'y'};
        const fs::path p = d / (std::string(f) + tail);
        put(p, stray);
        // The key is built as snapshot builds it: for "r/A.dat" and ".~sav" the parent "r" and the
        // file name "A.dat.~sav" give "r/A.dat.~sav".
        expect[(fs::path(f).parent_path() / p.filename()).generic_string()] = stray;
      }
    CHECK(outcome(w, d) == "saved", w.name);
    // Comparing whole trees finds a stray file that was overwritten or removed, and also a
    // temporary file left behind under some other name.
    CHECK(snapshot(d) == expect, w.name);
  }
}

// The descriptor's text as the file holds it.
std::string text_of(const fs::path& p) {
  const Bytes b = bytes_of(p);
  return std::string(b.begin(), b.end());
}

// True only when f throws E or a type derived from it. No exception and an exception of another
// kind both give false, so a wrong error fails the check but does not end the program. E is named
// by the caller, F is deduced.
template <class E, class F>
bool raises(F f) {
  try {
    f();
  } catch (const E&) {
    return true;
  } catch (...) {
  }
  return false;
}

// A channel is added whole or not at all: a failed AddBuffer leaves the descriptor, the
// channel files and the object as they were; a repeated name replaces the channel.
void channels_all_or_nothing(const fs::path& base) {
  const fs::path rec = base / "channels" / "r";
  // Only the parent is made here; creating the recording makes the directory r itself.
  fs::create_directories(base / "channels");
  const std::vector<int16_t> a = {1, 2}, b = {3, 4, 5};
  std::unique_ptr<TTOLMFile> t(TTOLMFileCreateNew(host(rec), u"", u"", 0, 0, 0));
  TPassp pa = channel("A", 2);
  // The X format, the UTS parameter and the X values passed below give channel A keys and an A.x
  // file that a plain channel lacks. The replacement further down must remove them.
  pa.FormatX = 2;
  pa.UTSparam = "irig";
  t->AddBuffer(2, a.data(), a.data(), &pa);
  const std::string descriptor = text_of(rec / "r.tolm");
  const Tree before = snapshot(rec);

  // Values that cannot be written: nothing of the channel reaches the descriptor, in memory
  // either, as the next save shows.
  fs::create_directory(rec / "B.dat");
  TPassp pb = channel("B", 3);
  // A directory standing under the file's name stops the write for root too, whom file rights
  // would not stop.
  CHECK(raises<vexal::InOutError>([&] { t->AddBuffer(3, b.data(), nullptr, &pb); }), "B.dat a directory");
  fs::remove(rec / "B.dat");
  // Taken after the obstacle is removed, so that any difference left comes from the library.
  CHECK(snapshot(rec) == before && text_of(rec / "r.tolm") == descriptor, "B.dat a directory");

  // A descriptor that cannot be saved: the values written first are taken back.
  const fs::path moved = base / "channels" / "r.tolm";
  fs::rename(rec / "r.tolm", moved);
  fs::create_directory(rec / "r.tolm");
  // Two cases are tried: a new version of A, whose old A.dat and A.x must come back, and the new
  // channel B, whose files must disappear.
  TPassp pa2 = channel("A", 3);
  CHECK(raises<vexal::Error>([&] { t->AddBuffer(3, b.data(), nullptr, &pa2); }), "descriptor a directory");
  CHECK(raises<vexal::Error>([&] { t->AddBuffer(3, b.data(), nullptr, &pb); }), "descriptor a directory");
  fs::remove(rec / "r.tolm");
  fs::rename(moved, rec / "r.tolm");
  // The descriptor is back under its own name by now, so the tree must match the one taken when
  // only A had been added.
  CHECK(snapshot(rec) == before, "descriptor a directory");

  // Adding C saves the descriptor from the object's memory. Had the failed B remained there, "[B]"
  // would appear in the file now.
  TPassp pc = channel("C", 2);
  t->AddBuffer(2, a.data(), nullptr, &pc);
  const std::string with_c = text_of(rec / "r.tolm");
  CHECK(with_c.find("[B]") == std::string::npos && with_c.find("[C]") != std::string::npos,
        "memory as before");

  // A repeated name replaces the channel, its old keys and X values included.
  TPassp again = channel("a", 3);
  // Names are matched without regard to case: "a" replaces "A", and the values go on living in
  // A.dat, which now has 3 values of two bytes, 6 in all.
  t->AddBuffer(3, b.data(), nullptr, &again);
  const std::string replaced = text_of(rec / "r.tolm");
  CHECK(replaced.find("UTS_Channel") == std::string::npos && replaced.find("XFormat") == std::string::npos,
        "repeated name");
  CHECK(!fs::exists(rec / "A.x") && bytes_of(rec / "A.dat").size() == 6, "repeated name");
  // The object is released before the recording is opened anew, so the count comes from disk: A
  // and C make two.
  t.reset();
  std::unique_ptr<TDataF> d(TDataFCreate(host(rec / "r.tolm"), 0));
  CHECK(d->Nchan == 2, "repeated name");

  // Through the facade: one channel per name, in memory and on disk.
  const fs::path rec2 = base / "channels" / "f";
  std::unique_ptr<TDataF> f(TDataFCreateNew(host(rec2), u"", u"", ftTolm, 0, 0, 0));
  f->AddBuffer(2, u"int", u"", a.data(), nullptr, u"P", u"", u"", u"", 100, 0, 0, 1, nullptr);
  f->AddBuffer(3, u"int", u"", b.data(), nullptr, u"p", u"", u"", u"", 200, 0, 0, 1, nullptr);
  // "P" and "p" are one channel. Length 3 shows that the second call won, and after reopening the
  // frequency of 200 shows the same on disk.
  CHECK(f->Nchan == 1 && f->Passp.size() == 1 && f->Passp[0].Length == 3, "facade repeated name");
  f.reset();
  std::unique_ptr<TDataF> g(TDataFCreate(host(rec2 / "f.tolm"), 0));
  CHECK(g->Nchan == 1 && g->Passp.size() == 1 && g->Passp[0].Freq == 200, "facade repeated name");
}

// Names that would not name the same files everywhere are refused before anything is written.
void channel_names_refused(const fs::path& base) {
  const fs::path rec = base / "names" / "r";
  fs::create_directories(base / "names");
  std::unique_ptr<TTOLMFile> t(TTOLMFileCreateNew(host(rec), u"", u"", 0, 0, 0));
  std::unique_ptr<TDataF> f(TDataFCreateNew(host(base / "names" / "f"), u"", u"", ftTolm, 0, 0, 0));
  std::unique_ptr<TDataF> u(TDataFCreateNew(host(base / "names" / "u.usm"), u"", u"", ftUsm, 0, 0, 0));
  // Taken once the three recordings exist, so the files their creation makes do not count as
  // written by a refused channel.
  const Tree before = snapshot(base / "names");
  const std::vector<int16_t> v = {1, 2};
  // The list covers Windows device names in any case, with an extension or a space before the dot,
  // then characters Windows forbids in names, a final dot or space, a control character, an empty
  // name and a path separator. They are refused on all platforms, so a recording can be moved
  // between them.
  for (const char* bad : {"NUL", "con", "Aux", "prn.txt", "COM1", "com9.dat", "LPT1", "lpt9.x", "CON .a",
                          "a?b", "a*", "x<y", "trailing.", "trailing ", "tab\tname", "", "a\\b"}) {
    TPassp p = channel(bad, 2);
    CHECK(raises<vexal::InOutError>([&] { t->AddBuffer(2, v.data(), nullptr, &p); }), bad);
    const std::string s(bad);
    CHECK(raises<vexal::InOutError>([&] {
            f->AddBuffer(2, u"int", u"", v.data(), nullptr, std::u16string(s.begin(), s.end()), u"", u"", u"",
                         100, 0, 0, 1, nullptr);
          }),
          bad);
  }
  // Greek, Chinese and accented Latin letters have no byte in code page 1251. Both file kinds are
  // tried, as a name must be refused even where it does not become a file name.
  for (const char16_t* outside : {u"\u03a9", u"\u4e2d\u6587", u"caf\u00e9\u0301"}) {
    CHECK(raises<vexal::InOutError>([&] {
            f->AddBuffer(2, u"int", u"", v.data(), nullptr, outside, u"", u"", u"", 100, 0, 0, 1, nullptr);
          }),
          "outside code page 1251");
    CHECK(raises<vexal::InOutError>([&] {
            u->AddBuffer(2, u"int", u"", v.data(), nullptr, outside, u"", u"", u"", 100, 0, 0, 1, nullptr);
          }),
          "outside code page 1251, DUVA");
  }
  CHECK(f->Nchan == 0 && u->Nchan == 0, "nothing added");
  CHECK(snapshot(base / "names") == before, "nothing written");
  // Near misses are names like any other.
  for (const char* fine : {"COM0", "CONSOLE", "LPT10", "nul_", "\xC6"}) {
    // The reserved numbers run from 1 to 9, so COM0 and LPT10 are ordinary, as are longer words
    // that merely begin with a device name. The last is a single byte outside ASCII.
    TPassp p = channel(fine, 2);
    t->AddBuffer(2, v.data(), nullptr, &p);
  }
  CHECK(fs::exists(rec / "COM0.dat") && fs::exists(rec / "LPT10.dat"), "near misses");
}

// A name with a line break would make the log unreadable: it is refused, the log stays.
void recent_log_names(const fs::path& base) {
  const fs::path d = base / "recent";
  fs::create_directories(d);
  const std::string t = "/a.usm\r\n";
  put(d / "recentfiles.log", Bytes(t.begin(), t.end()));
  vexal::ui::TComponent owner(nullptr);
  std::unique_ptr<TRecentList> r(TRecentListCreate(host(d), new vexal::ui::TMenuItem(&owner), nullptr));
  // The first name is a proper one, yet it must not reach the log either: the call is refused as a
  // whole.
  CHECK(raises<vexal::InOutError>([&] {
          r->UpdateProc({u"/b.usm", u"/x\n/y\n/z\n/w\n/v.usm"});
        }),
        "line breaks");
  CHECK(text_of(d / "recentfiles.log") == t, "line breaks");
  // A directory stands for the recording in it: "run2/" is logged as "run2/run2.tolm", on a line
  // after the existing one.
  r->UpdateProc({host(d / "run2") + u"/"});
  CHECK(text_of(d / "recentfiles.log") == t + (d / "run2" / "run2.tolm").string() + "\r\n",
        "a directory with a final separator");
  bool created = true;
  try {
    delete TRecentListCreate(host(d), new vexal::ui::TMenuItem(&owner), nullptr);
  } catch (const vexal::Error&) {
    created = false;
  }
  CHECK(created, "the log still makes a list");
}

// A DUVA channel whose count differs from its passport, or that cannot be written, changes
// neither the file nor the object.
void duva_all_or_nothing(const fs::path& base) {
  const fs::path file = base / "duva" / "a.usm";
  fs::create_directories(file.parent_path());
  const std::vector<int16_t> v(10, 3);
  {
    std::unique_ptr<TUSMLFile> u(TUSMLFileCreateNew(host(file), u"", u"", 0, 0, 0));
    const TPassp p = channel("A", 10);
    u->AddBuffer(10, v.data(), &p);
  }
  const Bytes before = bytes_of(file);
  std::unique_ptr<TUSMLFile> rw(TUSMLFileCreate(host(file), 0x40 | 2));
  const TPassp longer = channel("B", 12);
  CHECK(raises<vexal::RangeError>([&] { rw->AddBuffer(10, v.data(), &longer); }), "count and length differ");
  CHECK(rw->Title.Nchan == 1 && rw->PasspU.size() == 1 && bytes_of(file) == before,
        "count and length differ");
  rw.reset();
  std::unique_ptr<TUSMLFile> ro(TUSMLFileCreate(host(file), 0x40 | 0));
  const TPassp p = channel("B", 10);
  CHECK(raises<vexal::Error>([&] { ro->AddBuffer(10, v.data(), &p); }), "read-only stream");
  CHECK(ro->Title.Nchan == 1 && ro->PasspU.size() == 1 && bytes_of(file) == before, "read-only stream");
  // A channel added while another program reads the file: on Windows the new file cannot take
  // the name of one held open, and the channel is added in place instead.
  std::unique_ptr<TUSMLFile> rw2(TUSMLFileCreate(host(file), 0x40 | 2));
  rw2->AddBuffer(10, v.data(), &p);
  ro.reset();
  rw2.reset();
  std::unique_ptr<TUSMLFile> back(TUSMLFileCreate(host(file), 0x40 | 0));
  CHECK(back->Title.Nchan == 2 && bytes_of(file).size() == before.size() + sizeof(TPasspU) + 22,
        "added while read");
}

// The names in which two trees differ, for the message of a failed check.
std::string differences(const Tree& got, const Tree& want) {
  std::string d;
  for (const auto& [k, v] : got)
    if (!want.count(k) || want.at(k) != v) d += " +" + k;
  for (const auto& [k, v] : want)
    if (!got.count(k)) d += " -" + k;
  return d;
}

// A file held open as a writer that is still saving holds its fresh file.
struct Held {
#if defined(_WIN32)
  HANDLE h;
  explicit Held(const fs::path& p)
      : h(CreateFileW(p.wstring().c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr)) {}
  ~Held() { CloseHandle(h); }
#else
  int fd;
  explicit Held(const fs::path& p) : fd(::open(p.c_str(), O_RDWR)) { ::flock(fd, LOCK_EX); }
  ~Held() { ::close(fd); }
#endif
};

std::vector<std::unique_ptr<Held>> hold_living(const fs::path& d, const std::vector<const char*>& files) {
  std::vector<std::unique_ptr<Held>> h;
  for (const fs::path f : files)
    h.push_back(
        std::make_unique<Held>(d / f.parent_path() / ("." + f.filename().string() + ".11111111.~wr")));
  return h;
}

// Fresh files that writers which died left beside a file go with its next save, and those of
// a recording with its next open; files of other names, and one a living writer holds, stay.
void stale_temporaries_go(const std::vector<Writer>& all, const fs::path& base) {
  const Bytes half = {'h', 'a', 'l', 'f'};
  const auto plant = [&](const fs::path& d, const fs::path& f, Tree& keep) {
    const std::string n = f.filename().string();
    put(d / f.parent_path() / ("." + n + ".0badc0de.~wr"), half);
    put(d / f.parent_path() / ("." + n + ".7e57ab1e.~wr"), half);
    // Not of the library's naming: left alone.
    for (const std::string& other : {"." + n + ".0BADF00D.~wr", "." + n + ".0badc0d.~wr", n + ".0badc0de.~wr",
                                     "." + n + ".0badc0de.~wr.keep", ".x" + n + ".0badc0dx.~wr"}) {
      put(d / f.parent_path() / other, half);
      keep[(f.parent_path() / other).generic_string()] = half;
    }
    const fs::path living = d / f.parent_path() / ("." + n + ".11111111.~wr");
    put(living, half);
    keep[(f.parent_path() / living.filename()).generic_string()] = half;
  };
  for (const Writer& w : all) {
    const States s = states(w, base / "stale");
    const fs::path d = base / "stale" / (std::string("run-") + w.name);
    fs::copy(s.old_dir, d, fs::copy_options::recursive);
    Tree expect = s.after;
    for (const char* f : w.files) plant(d, f, expect);
    {
      const auto living = hold_living(d, w.files);
      CHECK(outcome(w, d) == "saved", w.name);
    }
    CHECK(snapshot(d) == expect, (std::string(w.name) + differences(snapshot(d), expect)).c_str());
  }
  // Opening a recording, even to read it, clears its directory of them.
  struct Open {
    const char* name;
    std::vector<const char*> files;
    std::function<void(const fs::path&)> open;
  };
  const Open opens[] = {
      {"TOLM open",
       {"r/r.tolm", "r/A.dat"},
       [](const fs::path& d) { std::unique_ptr<TTOLMFile> t(TTOLMFileCreate(host(d / "r" / "r.tolm"), 0)); }},
      {"DUVA open",
       {"a.usm"},
       [](const fs::path& d) { std::unique_ptr<TUSMLFile> u(TUSMLFileCreate(host(d / "a.usm"), 0x40)); }},
  };
  for (const Open& o : opens) {
    const fs::path d = base / "stale" / o.name;
    fs::create_directories(d);
    for (const Writer& w : all)
      if (w.files == o.files) w.prepare(d);
    Tree expect = snapshot(d);
    for (const char* f : o.files) plant(d, f, expect);
    {
      const auto living = hold_living(d, o.files);
      o.open(d);
    }
    CHECK(snapshot(d) == expect, (std::string(o.name) + differences(snapshot(d), expect)).c_str());
  }
}

#if !defined(_WIN32)

fs::perms mode_of(const fs::path& p) { return fs::status(p).permissions(); }

// Through a symbolic link the file it leads to is saved, the link stays a link; through a
// hard link both names show the new bytes. Either way the file keeps its rights.
void links_lead_to_the_file(const std::vector<Writer>& all, const fs::path& base) {
  // Mode 0640. A file newly created under the common umask of 022 would have 0644, so a save that
  // put a fresh file in place without copying the rights would be noticed.
  const auto rights = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  for (const bool symbolic : {true, false}) {
    for (const Writer& w : all) {
      const fs::path dir = base / (symbolic ? "symbolic" : "hard");
      const States s = states(w, dir);
      const fs::path d = dir / (std::string("run-") + w.name);
      // The targets lie in a directory beside the run, so the name being saved and the file it
      // leads to have different parents.
      const fs::path elsewhere = d.string() + "-targets";
      fs::copy(s.old_dir, d, fs::copy_options::recursive);
      fs::create_directories(elsewhere);
      for (const char* f : w.files) {
        // Only the last part of the name is kept for the target, so the files of one writer must
        // differ in it: "r/r.tolm" and "r/A.dat" do.
        const fs::path name = d / f, target = elsewhere / fs::path(f).filename();
        fs::rename(name, target);
        fs::permissions(target, rights);
        if (symbolic)
          fs::create_symlink(target, name);
        else
          fs::create_hard_link(target, name);
      }
      CHECK(outcome(w, d) == "saved", w.name);
      for (const char* f : w.files) {
        const fs::path name = d / f, target = elsewhere / fs::path(f).filename();
        // If the save had replaced the link with a new file, the target would still hold the old
        // bytes.
        CHECK(bytes_of(target) == s.after.at(f), w.name);
        CHECK(mode_of(target) == rights, w.name);
        if (symbolic) {
          CHECK(fs::is_symlink(name), w.name);
        } else {
          // The name and the target make two. Renaming a new file over the name would leave the
          // target with one.
          CHECK(fs::hard_link_count(target) == 2, w.name);
          CHECK(bytes_of(name) == s.after.at(f), w.name);
        }
      }
    }
  }
}

// Runs f in a child, as the unprivileged user when asked, and returns its outcome.
std::string in_child(bool nobody, const std::function<std::string()>& f) {
  int pipe_fd[2];
  if (pipe(pipe_fd) != 0) return "no pipe";
  // Pending output is written before the fork, so the child does not start with a copy of it in
  // its buffers.
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipe_fd[0]);
    std::string r = "cannot drop rights";
    // The group goes first, because a process that has given up root may no longer change it. If
    // either call fails, the text set above is sent, which matches no expected outcome, rather
    // than running the test with root's rights.
    if (!nobody || (setgid(65534) == 0 && setuid(65534) == 0)) r = f();
    (void)!write(pipe_fd[1], r.data(), r.size());
    // Ends the child at once, without the static destructors and without returning into the tests
    // or the cleanup in main.
    _exit(0);
  }
  // The parent must close its writing end, or read would never see the end of the data and the
  // loop would wait for ever.
  close(pipe_fd[1]);
  std::string r;
  char buf[256];
  ssize_t n;
  while ((n = read(pipe_fd[0], buf, sizeof buf)) > 0) r.append(buf, size_t(n));
  close(pipe_fd[0]);
  int status = 0;
  // Waits only after the pipe is drained, since a child blocked on a full pipe would never exit. A
  // child that died without writing yields an empty string, which no check accepts.
  waitpid(pid, &status, 0);
  return r;
}

bool mount_tmpfs(const fs::path& at, const std::string& options) {
  fs::create_directories(at);
  return mount("tmpfs", at.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

// Fills a file system: bytes until no block is left, or empty files until no inode is left.
void fill_blocks(const fs::path& dir) {
  std::FILE* f = std::fopen((dir / "fill").c_str(), "wb");
  if (!f) return;
  // Without a buffer each fwrite reaches the file system, so a full disk shows in the count of
  // that very call.
  std::setvbuf(f, nullptr, _IONBF, 0);
  const std::vector<char> chunk(4096, 'f');
  while (std::fwrite(chunk.data(), 1, chunk.size(), f) == chunk.size()) {
  }
  // When a whole chunk no longer fits, the pieces shrink from 2048 to 1024 and on down to 1 byte,
  // to use up what is left.
  for (size_t n = 2048; n > 0; n /= 2)
    while (std::fwrite(chunk.data(), 1, n, f) == n) {
    }
  std::fclose(f);
}

void fill_inodes(const fs::path& dir) {
  // Ends when a file cannot be created: with nr_inodes=16 that takes fewer than sixteen files, as
  // the directories use inodes too. Each file is closed at once, so the limit on open files does
  // not end the loop early.
  for (int i = 0;; ++i) {
    std::FILE* f = std::fopen((dir / ("fill" + std::to_string(i))).c_str(), "wb");
    if (!f) return;
    std::fclose(f);
  }
}

// Directories become 0555 and files 0666. The unprivileged child can then rewrite the files, which
// root owns, but cannot create, rename or delete anything beside them.
void make_dirs_read_only(const fs::path& d) {
  const auto open_dir = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                        fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
  std::vector<fs::path> dirs{d};
  for (const auto& e : fs::recursive_directory_iterator(d)) {
    if (e.is_directory())
      dirs.push_back(e.path());
    else
      fs::permissions(e.path(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                    fs::perms::group_write | fs::perms::others_read |
                                    fs::perms::others_write);
  }
  for (const auto& x : dirs) fs::permissions(x, open_dir);
}

// The faults of a small tmpfs: no room, no inodes, both with a read-only directory, a
// read-only mount. Needs a mount namespace of its own (root).
void small_file_systems(const std::vector<Writer>& all, const fs::path& base) {
  // The private namespace keeps the mounts below from the rest of the system, and they vanish with
  // the process. Marking everything private is needed because "/" is often shared, and mounts
  // would then spread to the parent namespace.
  if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    std::printf("SKIP small file systems: no mount namespace here\n");
    return;
  }
  int n = 0;
  for (const Writer& w : all) {
    const States s = states(w, base / "tmpfs");
    // Where no new file can be made, for want of inodes or of directory rights, but there is room,
    // the save must still complete, which leaves writing into the existing file. Where there is no
    // room it must fail with the old bytes intact.
    struct Fault {
      const char* what;
      const char* options;
      bool inodes, read_only_dir, read_only_mount;
      const char* expect;  // "saved", "InOutError", or "error" for either kind of file error
    } faults[] = {
        {"full disk", "size=256k,nr_inodes=64,mode=0777", false, false, false, "InOutError"},
        {"full disk, read-only directory", "size=256k,nr_inodes=64,mode=0777", false, true, false,
         "InOutError"},
        {"no inodes", "size=1m,nr_inodes=16,mode=0777", true, false, false, "saved"},
        {"no inodes, read-only directory", "size=1m,nr_inodes=16,mode=0777", true, true, false, "saved"},
        {"read-only directory", "size=1m,nr_inodes=64,mode=0777", false, true, false, "saved"},
        {"read-only mount", "size=1m,nr_inodes=64,mode=0777", false, false, true, "error"},
    };
    for (const Fault& f : faults) {
      const fs::path mnt = base / "tmpfs" / ("m" + std::to_string(n++));
      if (!mount_tmpfs(mnt, f.options)) {
        std::printf("SKIP small file systems: tmpfs cannot be mounted here\n");
        return;
      }
      fs::copy(s.old_dir, mnt / "d", fs::copy_options::recursive);
      // The old files are copied in before the disk is filled, so they have their place. A case
      // short of inodes gets empty files only; the others get "fill", which is removed again
      // unless the full disk is the fault under test.
      if (f.inodes) fill_inodes(mnt);
      if (!f.inodes) fill_blocks(mnt);
      if (std::string(f.expect) != "InOutError") fs::remove(mnt / "fill");  // room enough
      const Tree before = snapshot(mnt / "d");
      if (f.read_only_dir) make_dirs_read_only(mnt / "d");
      // Made read-only only now, after the old files have been put in place.
      if (f.read_only_mount) mount(nullptr, mnt.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr);
      // Root ignores directory rights, so those cases run as the unprivileged user. A read-only
      // mount stops root as well and needs no change of user.
      const std::string got = in_child(f.read_only_dir, [&] { return outcome(w, mnt / "d"); });
      const std::string what = std::string(w.name) + ", " + f.what + ": " + got;
      const Tree now = snapshot(mnt / "d");
      const bool error = got == "FileOpenError" || got == "InOutError";
      CHECK(got == f.expect || (std::string(f.expect) == "error" && error), what.c_str());
      // The central rule: after "saved" the tree is that of the faultless run, after anything else
      // that of before. A mixture, or a leftover temporary, matches neither.
      CHECK(now == (got == "saved" ? s.after : before), what.c_str());
      if (got == "saved" && !f.inodes && !f.read_only_dir)
        for (const char* file : w.files) CHECK(fs::hard_link_count(mnt / "d" / file) == 1, what.c_str());
      // A lazy unmount succeeds even if something in the mount is still in use.
      umount2(mnt.c_str(), MNT_DETACH);
    }
  }
}

// A name at the length limit leaves no room for a temporary name beside it.
void names_at_the_length_limit(const fs::path& base) {
  const fs::path d = base / "long";
  fs::create_directories(d);
  // 251 letters and a four-character extension make 255, the usual limit for one name, so any
  // suffix added to it would be too long.
  const std::string stem(251, 'n');
  const fs::path cfg = d / (stem + ".lfm"), bin = d / (stem + ".bin");
  std::unique_ptr<TCfgZov> c(TCfgZOVCreate("@ZOV"));
  c->InitDefault();
  for (int round = 0; round < 2; ++round) {  // a new file, then one replaced
    // The rounds write different content, 10 sensors and 100 bytes of 0, then 11 sensors and 101
    // bytes of 1, so a second save that changed nothing would be caught.
    c->CountSensors = uint16_t(10 + round);
    bool ok = true;
    try {
      c->SaveToFile(host(cfg));
    } catch (const vexal::Error&) {
      ok = false;
    }
    CHECK(ok, "configuration under a name of 255 bytes");
    std::unique_ptr<TCfgZov> back(TCfgZOVCreate("@ZOV"));
    back->LoadFromFile(host(cfg));
    CHECK(back->CountSensors == 10 + round, "configuration under a name of 255 bytes");
    std::vector<uint8_t> block(size_t(100 + round), uint8_t(round));
    CHECK(WriteBinFile(host(bin), int32_t(block.size()), block.data()), "block under a name of 255 bytes");
    CHECK(bytes_of(bin) == Bytes(block.begin(), block.end()), "block under a name of 255 bytes");
  }
  CHECK(snapshot(d).size() == 2, "nothing left beside them");
}

#else

// A file marked read-only is not replaced; a hard link keeps sharing the file.
void windows_attributes_and_links(const std::vector<Writer>& all, const fs::path& base) {
  for (const Writer& w : all) {
    const States s = states(w, base / "attr");
    const fs::path d = base / "attr" / (std::string("ro-") + w.name);
    fs::copy(s.old_dir, d, fs::copy_options::recursive);
    for (const char* f : w.files) SetFileAttributesW((d / f).wstring().c_str(), FILE_ATTRIBUTE_READONLY);
    const std::string got = outcome(w, d);
    const std::string what = std::string(w.name) + ", read-only attribute: " + got;
    CHECK(got == "FileOpenError" || got == "InOutError", what.c_str());
    CHECK(snapshot(d) == s.before, what.c_str());
    // The attribute is cleared again so that the final cleanup can delete the files.
    for (const char* f : w.files) SetFileAttributesW((d / f).wstring().c_str(), FILE_ATTRIBUTE_NORMAL);

    const fs::path h = base / "attr" / (std::string("hard-") + w.name);
    fs::copy(s.old_dir, h, fs::copy_options::recursive);
    const fs::path other = h.wstring() + L"-other";
    fs::create_directories(other);
    // Stays true only if each link was made; after the first failure no more are tried, and the
    // writer is skipped with a message.
    bool linked = true;
    for (const char* f : w.files)
      linked = linked && CreateHardLinkW((other / fs::path(f).filename()).wstring().c_str(),
                                         (h / f).wstring().c_str(), nullptr);
    if (!linked) {
      std::printf("SKIP hard links: not made here\n");
      continue;
    }
    CHECK(outcome(w, h) == "saved", w.name);
    // The other names were linked before the save, so they show the new bytes only if the save
    // kept the shared file instead of putting a new one under its own name.
    for (const char* f : w.files) CHECK(bytes_of(other / fs::path(f).filename()) == s.after.at(f), w.name);
  }
}

#endif

}  // namespace

int main() {
  // The process id keeps runs that start in the same second (other builds' runs too) apart.
#if defined(_WIN32)
  const unsigned long pid = GetCurrentProcessId();
#else
  const unsigned long pid = (unsigned long)getpid();
#endif
  const fs::path base = fs::temp_directory_path() / ("vexal-saving-" + std::to_string(pid) + "-" +
                                                     std::to_string(uint64_t(time(nullptr))));
  fs::create_directories(base);
  const auto all = writers();
  stray_files_stay(all, base);
  stale_temporaries_go(all, base);
  channels_all_or_nothing(base);
  channel_names_refused(base);
  duva_all_or_nothing(base);
  recent_log_names(base);
#if !defined(_WIN32)
  fs::permissions(base, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  links_lead_to_the_file(all, base);
  names_at_the_length_limit(base);
  if (geteuid() == 0)
    small_file_systems(all, base);
  else
    std::printf("SKIP small file systems: not root\n");
#else
  windows_attributes_and_links(all, base);
#endif
  std::error_code ec;
  for (auto& e : fs::recursive_directory_iterator(base, ec))
    fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(base, ec);
  if (failures) std::printf("%d failure(s)\n", failures);
  return failures ? 1 : 0;
}
