// A host given foreign and damaged files for recordings: the facade refuses each with
// vexal::ReadError naming the file and saying why, and a refused append writes nothing.
#include <gtest/gtest.h>
#include <vexal/vexal.h>
#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// The bytes come back unchanged because the stream is binary. A file that can't be opened gives an
// empty string, not an error, so a comparison with slurp can't tell a missing file from an empty
// one.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces whatever the file held. The temporary stream is closed at the end of the statement, so
// the bytes can be read back as soon as put returns.
void put(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// A DUVA file of one channel of 1000 16-bit values.
fs::path duva(const fs::path& p) {
  // 1000 values of 2 bytes make 2000 bytes of data. The finished file is 2092 bytes long, so 92
  // bytes stand before the values; the cuts and offsets in the cases below rest on these numbers.
  std::vector<int16_t> v(1000, 7);
  std::unique_ptr<TDataF> d(TDataFCreateNew(p.u16string(), u"P", u"T", ftUsm, 0, 0, 0));
  d->AddBuffer(1000, u"int", u"uniform", v.data(), nullptr, u"S", u"", u"MPa", u"", 100, 0, 0, 1, nullptr);
  return p;
}

// A TOLM recording "rec" in dir: channel "speed" of 4 floats, channel "tip" of 3 bytes with
// float64 X values.
fs::path tolm(const fs::path& dir) {
  std::vector<float> s{1, 2, 3, 4};
  std::vector<int8_t> t{1, 2, 3};
  std::vector<double> x{0.5, 1.5, 2.5};
  // The name given has no extension: the recording becomes a directory "rec" with the descriptor
  // rec.tolm inside it, next to the channels' own files such as speed.dat and tip.x.
  std::unique_ptr<TDataF> d(TDataFCreateNew((dir / "rec").u16string(), u"P", u"T", ftTolm, 0, 0, 0));
  d->AddBuffer(4, u"single", u"uniform", s.data(), nullptr, u"speed", u"", u"rpm", u"", 10, 0, 0, 1, nullptr);
  d->AddBuffer(3, u"byte", u"double", t.data(), x.data(), u"tip", u"", u"um", u"s", 10, 0, 0, 1, nullptr);
  return dir / "rec" / "rec.tolm";
}

// Changes the first occurrence only. When the text is not found the string comes back as it was,
// so a case built on it would open normally and fail its test instead of passing unnoticed.
std::string replaced(std::string s, const std::string& from, const std::string& to) {
  const size_t at = s.find(from);
  if (at != std::string::npos) s.replace(at, from.size(), to);
  return s;
}

// What TDataFCreate raised for p: "ReadError: message", "FileOpenError: ..." or "opened".
std::string open_outcome(const fs::path& p, uint16_t mode) {
  // Kind and message are folded into one string so that a caller can check both with a prefix
  // test. Handlers are tried in order, so the general one has to stay last.
  try {
    std::unique_ptr<TDataF> f(TDataFCreate(p.u16string(), mode));
    return "opened";
  } catch (const vexal::ReadError& e) {
    return std::string("ReadError: ") + e.what();
  } catch (const vexal::FileOpenError& e) {
    return std::string("FileOpenError: ") + e.what();
  } catch (const std::exception& e) {
    return std::string("other: ") + e.what();
  }
}

TEST(HostRecordingChecks, ForeignAndDamagedFilesAreRefusedWithTheirReason) {
  vexal::test::TempDir tmp;
  const fs::path good_usm = duva(tmp.path() / "good.usm");
  const fs::path good_tolm = tolm(tmp.path());
  const std::string usm = slurp(good_usm), desc = slurp(good_tolm);
  // Both samples must open undamaged; otherwise the refusals below would prove nothing about the
  // damage done to them.
  ASSERT_EQ(open_outcome(good_usm, 0), "opened");
  ASSERT_EQ(open_outcome(good_tolm, 0), "opened");

  struct Case {
    const char* name;
    std::function<fs::path(const fs::path&)> make;  // in a directory of its own
    const char* says;                               // after "ReadError: PATH: "
  } cases[] = {
      {"SVG picture",
       [](const fs::path& d) {
         put(d / "plot.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"></svg>\n");
         return d / "plot.svg";
       },
       "not a recording"},
      {"empty DUVA name",
       [](const fs::path& d) {
         put(d / "e.usm", "");
         return d / "e.usm";
       },
       "not a recording"},
      {"raw pulse bytes",
       [](const fs::path& d) {
         // The length is passed explicitly because the bytes hold zeros: 6 letters, 2 zeros and 3
         // more bytes make 11. Without it the string would end after "RecBld".
         put(d / "demo.bld", std::string("RecBld\0\0\x01\x02\x03", 11));
         return d / "demo.bld";
       },
       "not a recording"},
      {"ini text without a title",
       [](const fs::path& d) {
         // The name has the descriptor's extension and the text has a valid-looking section, but
         // there is no [TOLM] section, so neither of the two is enough to be accepted.
         put(d / "x.tolm", "[speed]\nYFormat=single\n");
         return d / "x.tolm";
       },
       "not a recording"},
      {"DUVA cut inside its values",
       [&](const fs::path& d) {
         // Byte 300 lies beyond the 92 bytes that precede the values, so the passport is whole and
         // the expected size, 2092, can still be worked out and reported.
         put(d / "cut.usm", usm.substr(0, 300));
         return d / "cut.usm";
       },
       "the file ends at byte 300, its passports describe 2092"},
      {"DUVA cut inside its passport",
       [&](const fs::path& d) {
         // Byte 40 falls after the first 32 bytes but before the passport is complete, so the
         // message can give no expected size.
         put(d / "cut.usm", usm.substr(0, 40));
         return d / "cut.usm";
       },
       "the file ends at byte 40"},
      {"DUVA of an unknown width",
       [&](const fs::path& d) {
         std::string b = usm;
         b[32 + 48] = 0;  // the passport's value width
         put(d / "w.usm", b);
         return d / "w.usm";
       },
       "channel 1: unknown value format 0"},
      {"DUVA of a width between the known ones",
       [&](const fs::path& d) {
         std::string b = usm;
         b[32 + 48] = 3;
         // 92 bytes before the values plus 1000 values of 3 bytes is 3092. At the old size of 2092
         // the file would also be too short, and the refusal could come from that.
         b.resize(3092, '\0');  // room for the values at that width: only the width is wrong
         put(d / "w3.usm", b);
         return d / "w3.usm";
       },
       "channel 1: unknown value format 3"},
      {"DUVA under a TOLM name",
       [&](const fs::path& d) {
         put(d / "run.dat", usm);
         return d / "run.dat";
       },
       "a DUVA file under a name without \".usm\""},
      {"descriptor under a DUVA name",
       [&](const fs::path& d) {
         // The copy takes the files directly inside the sample's directory. Each case damages a
         // copy of its own, since the sample is shared by the cases that follow.
         fs::copy(good_tolm.parent_path(), d / "rec");
         fs::rename(d / "rec/rec.tolm", d / "rec/rec.usm.tolm");
         return d / "rec/rec.usm.tolm";
       },
       "a TOLM descriptor under a name holding \".usm\""},
      {"value file ending inside a value",
       [&](const fs::path& d) {
         fs::copy(good_tolm.parent_path(), d / "rec");
         // Four floats take 16 bytes; the appended byte makes 17, which 4 does not divide.
         std::ofstream(d / "rec/speed.dat", std::ios::app | std::ios::binary) << 'x';
         return d / "rec/rec.tolm";
       },
       "channel \"speed\": speed.dat ends inside a value (17 bytes of 4-byte values)"},
      {"X file short of values",
       [&](const fs::path& d) {
         fs::copy(good_tolm.parent_path(), d / "rec");
         // 16 bytes are two whole float64 values, so only the count is wrong: the channel has 3
         // values and needs 24 bytes.
         fs::resize_file(d / "rec/tip.x", 16);
         return d / "rec/rec.tolm";
       },
       "channel \"tip\": tip.x holds 16 bytes, 24 expected"},
      {"X file without its format",
       [&](const fs::path& d) {
         fs::copy(good_tolm.parent_path(), d / "rec");
         // Only the descriptor changes. tip.x stays in place, and nothing is left to tell how wide
         // its values are.
         put(d / "rec/rec.tolm", replaced(desc, "XFormat=double", "Note=x"));
         return d / "rec/rec.tolm";
       },
       "tip.x exists but no XFormat says its width"},
      {"X format without its file",
       [&](const fs::path& d) {
         fs::copy(good_tolm.parent_path(), d / "rec");
         fs::remove(d / "rec/tip.x");
         return d / "rec/rec.tolm";
       },
       "its XFormat names X values but tip.x is missing"},
      {"unknown YFormat",
       [&](const fs::path& d) {
         fs::copy(good_tolm.parent_path(), d / "rec");
         put(d / "rec/rec.tolm", replaced(desc, "YFormat=single", "YFormat=float"));
         return d / "rec/rec.tolm";
       },
       "channel \"speed\": unknown YFormat"},
  };
  for (const Case& c : cases) {
    vexal::test::TempDir here;
    const fs::path p = c.make(here.path());
    // Taken before the first opening, so the comparison at the end of the loop covers both modes
    // as well as the append.
    const std::string before = slurp(p);
    for (uint16_t mode : {uint16_t(0), uint16_t(2)}) {
      const std::string got = open_outcome(p, mode);
      // rfind with position 0 matches only at the start of the string, so this checks the kind of
      // error and the full path together.
      EXPECT_EQ(got.rfind("ReadError: " + p.string() + ": ", 0), 0u) << c.name << ": " << got;
      EXPECT_NE(got.find(c.says), std::string::npos) << c.name << ": " << got;
    }
    // Opened to append, the file is refused before anything is written over it.
    EXPECT_THROW(delete TDataFCreateNew(p.u16string(), u"", u"", ftTolm, 2, 0, 0), vexal::ReadError)
        << c.name;
    EXPECT_EQ(slurp(p), before) << c.name;
  }
}

TEST(HostRecordingChecks, WhatIsNoRegularFileCannotOpen) {
  vexal::test::TempDir tmp;
  std::vector<fs::path> paths{tmp.path() / "dir.tolm", tmp.path() / "missing.tolm"};
  fs::create_directory(paths[0]);
#if !defined(_WIN32)
  // No process holds the other end of the pipe, so a plain blocking open for reading would hang
  // the test here.
  ASSERT_EQ(::mkfifo((tmp.path() / "pipe.usm").c_str(), 0600), 0);
  paths.push_back(tmp.path() / "pipe.usm");
#endif
  for (const fs::path& p : paths) {
    const std::string got = open_outcome(p, 0);
    EXPECT_EQ(got.rfind("FileOpenError: Cannot open file \"" + p.string() + "\"", 0), 0u) << got;
  }
}

// A name that leads out of the recording's directory never reaches a file there, whichever
// entry it comes through: the descriptor's sections, or a host that names it itself.
TEST(HostRecordingChecks, ChannelNamesWithAPathReachNoFileOutside) {
  vexal::test::TempDir tmp;
  const fs::path dir = tmp.path() / "rec";
  fs::create_directory(dir);
  // Taken from the recording's directory, "../out" leads to out.dat one level up, the file written
  // below as the one that must stay untouched.
  put(dir / "rec.tolm", "[TOLM]\r\n[a]\r\nYFormat=int\r\n[../out]\r\nYFormat=int\r\n");
  put(dir / "a.dat", std::string(4, '\1'));
  const std::string outside(6, '\2');
  put(tmp.path() / "out.dat", outside);

  std::unique_ptr<TTOLMFile> t(TTOLMFileCreate((dir / "rec.tolm").u16string(), 2));
  EXPECT_EQ(t->SectNames, std::vector<std::u16string>{u"a"});
  std::unique_ptr<TDataF> f(TDataFCreate((dir / "rec.tolm").u16string(), 2));
  EXPECT_EQ(f->Nchan, 1);

  // Added by hand, the name gets past the filtering done when the descriptor was read. It takes
  // index 1, after "a", which is the index passed to Get2buffer below.
  t->SectNames.push_back(u"../out");
  TPassp p{};
  p.ParName = "../out";
  p.FormatY = 2;
  const TVarNumber one = int64_t(1);
  struct Entry {
    const char* name;
    std::function<void()> call;
  } entries[] = {
      {"Get2buffer",
       [&] {
         int32_t n = 0;
         TTwoPChar b{};
         t->Get2buffer(1, n, b);
       }},
      {"AddPoint", [&] { t->AddPoint(&one, &one, &p); }},
      {"DeletePar", [&] { t->DeletePar("../out"); }},
      {"facade AddBuffer",
       [&] {
         int16_t v[2] = {1, 2};
         f->AddBuffer(2, u"int", u"uniform", v, nullptr, u"../out", u"", u"", u"", 1, 0, 0, 1, nullptr);
       }},
  };
  for (const Entry& e : entries) {
    EXPECT_THROW(e.call(), vexal::Error) << e.name;
    // Checked first so that a deleted file is reported as deleted; slurp would return an empty
    // string for it.
    ASSERT_TRUE(fs::exists(tmp.path() / "out.dat")) << e.name;
    EXPECT_EQ(slurp(tmp.path() / "out.dat"), outside) << e.name;
  }
}

}  // namespace

// A host that opens a DUVA file itself, past the facade, has each change refused when the file
// is a byte short of what its passports describe, and a file of exactly that size changed.
TEST(HostRecordingChecks, ChangesPastTheFacadeNeedTheDataThePassportsDescribe) {
  vexal::test::TempDir tmp;
  const std::string usm = slurp(duva(tmp.path() / "good.usm"));
  TPassp p{};
  p.ParName = "T";
  p.FormatY = 2;
  p.Freq = 10;
  p.Length = 2;
  const int16_t v[2] = {3, 4};
  struct Change {
    const char* name;
    std::function<void(TUSMLFile&)> call;
  } changes[] = {
      {"AddBuffer", [&](TUSMLFile& f) { f.AddBuffer(2, v, &p); }},
      {"DeletePar", [&](TUSMLFile& f) { f.DeletePar(0); }},
  };
  for (const Change& c : changes) {
    const fs::path cut = tmp.path() / "cut.usm";
    // One byte less than the 2092 described, the smallest shortage there can be.
    put(cut, usm.substr(0, usm.size() - 1));
    {
      // The inner block destroys the object before the file is read back and compared.
      std::unique_ptr<TUSMLFile> f(TUSMLFileCreate(cut.u16string(), 2));
      try {
        c.call(*f);
        ADD_FAILURE() << c.name << " changed a file a byte short";
      } catch (const vexal::ReadError& e) {
        // The message is compared whole: at this level it carries no path in front, unlike the
        // facade's.
        EXPECT_STREQ(e.what(), "the file ends at byte 2091, its passports describe 2092") << c.name;
      }
    }
    EXPECT_EQ(slurp(cut), usm.substr(0, usm.size() - 1)) << c.name;

    // The counterpart of the refusal: the same change on the full 2092 bytes must go through and
    // alter the file, which shows that the missing byte alone caused the error.
    const fs::path whole = tmp.path() / "whole.usm";
    put(whole, usm);
    {
      std::unique_ptr<TUSMLFile> f(TUSMLFileCreate(whole.u16string(), 2));
      EXPECT_NO_THROW(c.call(*f)) << c.name;
    }
    EXPECT_NE(slurp(whole), usm) << c.name;
  }
}
