// Gates: files, phases and the per-pulse test.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "formats/text.h"
#include "platform/fs.h"
#include "stream/gate_index.h"
#include "support/temp_dir.h"
#include "vexal/vexal.h"

namespace {

namespace pf = vexal::platform;
namespace fm = vexal::formats;
using Bytes = std::vector<uint8_t>;

// Pairs up hex digits and skips other characters, so spacing is free, but lower-case a to f are
// skipped as well. A last digit without a partner is dropped.
Bytes hex(std::string_view s) {
  Bytes out;
  // -1 means no high digit is pending; 0 cannot serve, because it is a valid digit.
  int hi = -1;
  for (char ch : s) {
    int v = ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10 : -1;
    if (v < 0) continue;
    if (hi < 0) {
      hi = v;
    } else {
      // For "3E", hi is 3 and v is 14, which gives 3 * 16 + 14 = 62.
      out.push_back(uint8_t(hi * 16 + v));
      hi = -1;
    }
  }
  return out;
}

// A gate file of two gates, written from a set whose channel 3 gate was added before its
// channel 0 gate: blade file name "rig.bld", text "ок" (code page 1251), mode byte 0.
const Bytes kFixture =
    hex("0F 54 6F 6C 6D 20 5A 4F 56 20 47 61 74 65 73 20"  // "Tolm ZOV Gates "
        "22 00"                                            // HeadLength 34
        "00 00"                                            // mode, reserved
        "72 69 67 2E 62 6C 64 00"                          // "rig.bld", zero
        "EE EA"                                            // "ок"
        "74 74 74 74"                                      // "tttt"
        "00 00 02 01 00 00  00 00 00 3E  00 00 40 3F"      // channel 0: rejecting, 0.125 .. 0.75
        "03 00 01 04 01 07  00 00 80 3E  00 00 00 3F");    // channel 3: admitting, 0.25 .. 0.5
// 20 fixed bytes, 8 for the name and its zero, 2 of text and 4 closing letters. The 28 bytes after
// it are two records of 14.
constexpr size_t kFixtureHead = 34;

// The defaults give an admitting gate on tacho channel 0. Fields without a parameter, such as
// AdjChan and Marker4, start at zero, which the bytewise comparison in same() relies on.
TAngleGate gate(uint8_t chan, float l, float r, uint8_t demon = 1, uint8_t tacho = 0, uint8_t blade = 0) {
  TAngleGate g{};
  g.Chan = chan;
  g.TachoChan = tacho;
  g.Blade = blade;
  g.demon = demon;
  g.lpillar = l;
  g.rpillar = r;
  return g;
}

// Compares bit patterns, not values: a NaN pillar equals itself here, while 0.0 and -0.0 differ.
bool same(const TAngleGate& a, const TAngleGate& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

using Gates = std::unique_ptr<TAngleGates>;
// An empty name gives a set without gates; any other name is loaded at once, so a load error is
// raised from here.
Gates make(const std::u16string& fn = u"") { return Gates(TAngleGates::Create(fn)); }

// The check is EXPECT and not ASSERT because gtest's fatal assertions can only be used in
// functions that return void. A failed write is reported, but the test carries on.
std::u16string put(const vexal::test::TempDir& dir, const std::string& name, const Bytes& b) {
  std::u16string p = dir.file(name);
  EXPECT_TRUE(pf::write_file(p, b));
  return p;
}

// A file that cannot be read comes back as empty bytes, so an expectation of emptiness alone would
// not prove that the file exists.
Bytes contents(const std::u16string& p) { return pf::read_file(p).value_or(Bytes{}); }

// The error kind an action raised, as a short name.
std::string raised(const std::function<void()>& f) {
  // Handlers are tried from top to bottom, so the general Error has to stay last or it could take
  // the specific kinds. Exceptions outside this list pass through to gtest.
  try {
    f();
  } catch (const vexal::FileOpenError&) {
    return "file-open";
  } catch (const vexal::ReadError&) {
    return "read";
  } catch (const vexal::RangeError&) {
    return "range";
  } catch (const vexal::IntOverflow&) {
    return "overflow";
  } catch (const vexal::ZeroDivide&) {
    return "zero-divide";
  } catch (const vexal::Error& e) {
    return std::string("other: ") + e.what();
  }
  return "none";
}

TEST(GateFile, WritesTheExactLayoutInChannelOrder) {
  vexal::test::TempDir dir;
  Gates g = make();
  TAngleGate g3 = gate(3, 0.25f, 0.5f, 1, 0, 1);
  g3.AdjChan = 4;
  g3.Marker4 = 7;
  TAngleGate g0 = gate(0, 0.125f, 0.75f, 0, 0, 2);
  g0.AdjChan = 1;
  // Channel 3 goes in first although the fixture has channel 0 first; this shows that the writer
  // orders by channel and not by insertion.
  g->AddGt(g3);
  g->AddGt(g0);
  g->Fcomdemon = false;
  g->Gates2File(dir.file("rig.cfg"), u"rig.bld", u"ок");
  EXPECT_EQ(g->FGateFileName, dir.file("rig.gts"));
  EXPECT_EQ(contents(dir.file("rig.gts")), kFixture);
}

TEST(GateFile, HeaderLengthIsEvenAndEndsInTttt) {
  struct Case {
    std::u16string name, text;
    uint16_t head_len;
  } cases[] = {
      {u"", u"", 26}, {u"a", u"", 26}, {u"ab", u"", 28}, {u"rig.bld", u"ок", 34}, {u"", u"Ворота", 32},
  };
  vexal::test::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(fm::to_utf8(c.name) + "|" + fm::to_utf8(c.text));
    Gates g = make();
    g->Gates2File(dir.file("h"), c.name, c.text);
    Bytes b = contents(dir.file("h.gts"));
    ASSERT_EQ(b.size(), c.head_len);  // no gates, so the file is the header alone
    EXPECT_EQ(b[16] | b[17] << 8, c.head_len);
    EXPECT_EQ(b[18], 1);  // a new set admits only inside admitting gates
    EXPECT_EQ(b[19], 0);
    const size_t l1 = c.name.size(), l2 = c.text.size();  // one byte per character here
    EXPECT_EQ(b[20 + l1], 0);
    if ((l1 + l2 + 25) % 2) {
      EXPECT_EQ(b[21 + l1 + l2], 0x20);
    }
    EXPECT_EQ(std::string(b.end() - 4, b.end()), "tttt");
  }
  // The empty header byte by byte.
  Gates g = make();
  g->Gates2File(dir.file("e.gts"), u"", u"");
  Bytes b = contents(dir.file("e.gts"));
  EXPECT_EQ(Bytes(b.begin() + 20, b.end()), hex("00 20 74 74 74 74"));
}

TEST(GateFile, ExtensionBecomesGts) {
  vexal::test::TempDir dir;
  // The directory has to exist beforehand, since Gates2File raises file-open for a missing one.
  // Its dot checks that only the file name's extension is replaced, not something in the path.
  std::filesystem::create_directory(dir.path() / "d.x");
  struct Case {
    std::string in, out;
  } cases[] = {{"set.cfg", "set.gts"}, {"set", "set.gts"}, {"d.x/set", "d.x/set.gts"}, {"a.b.c", "a.b.gts"}};
  for (const auto& c : cases) {
    Gates g = make();
    g->Gates2File(dir.file(c.in), u"", u"");
    EXPECT_EQ(g->FGateFileName, dir.file(c.out)) << c.in;
    EXPECT_TRUE(pf::file_exists(dir.file(c.out))) << c.in;
  }
}

TEST(GateFile, ReadsTheFixtureAndWritesItBackUnchanged) {
  vexal::test::TempDir dir;
  std::u16string fn = put(dir, "fix.gts", kFixture);
  Gates g = make(fn);
  EXPECT_EQ(g->FGateFileName, fn);
  EXPECT_FALSE(g->Fcomdemon);  // from the file, not Create's default
  EXPECT_EQ(g->fk, 0.0);
  ASSERT_EQ(g->GetNGates(), 2);
  EXPECT_EQ(g->FNGates[0], 1);
  EXPECT_EQ(g->FNGates[3], 1);
  EXPECT_EQ(g->FNGatesm1[3], 0);
  EXPECT_EQ(g->FPeekInGate[3].size(), 1u);
  TAngleGate g3 = gate(3, 0.25f, 0.5f, 1, 0, 1);
  g3.AdjChan = 4;
  g3.Marker4 = 7;
  EXPECT_TRUE(same(g->GetGate(1), g3));
  EXPECT_EQ(float(g->GetGate(0).lpillar), 0.125f);

  // The text block is everything from offset 20 to the header's end, kept whole.
  ASSERT_EQ(g->FLText, kFixtureHead - 20);
  EXPECT_EQ(std::memcmp(g->FpText, kFixture.data() + 20, g->FLText), 0);
  EXPECT_EQ(g->FpText[g->FLText], 0);

  g->Gates2File(dir.file("copy"), u"rig.bld", u"ок");
  EXPECT_EQ(contents(dir.file("copy.gts")), kFixture);
}

TEST(GateFile, ModesNewAndAdd) {
  vexal::test::TempDir dir;
  std::u16string fn = put(dir, "fix.gts", kFixture);
  Bytes head_only(kFixture.begin(), kFixture.begin() + kFixtureHead);
  // Mode and first text byte are changed from the fixture's, so the checks below can tell that
  // both were taken from this file.
  head_only[18] = 1;
  head_only[20] = 'R';
  std::u16string head_fn = put(dir, "head.gts", head_only);

  Gates g = make(fn);
  // An empty name reads the file named in FGateFileName, so the fixture's two gates are appended a
  // second time.
  g->File2Gates(TGateMode::Add, u"");  // GateFileName again
  EXPECT_EQ(g->GetNGates(), 4);
  EXPECT_EQ(g->FNGates[0], 2);
  EXPECT_EQ(g->FNGates[3], 2);
  EXPECT_EQ(g->FNGatesm1[3], 1);
  g->File2Gates(TGateMode::New, fn);
  EXPECT_EQ(g->GetNGates(), 2);

  // A file without gates keeps the gates in either mode but takes its mode and text.
  for (TGateMode m : {TGateMode::New, TGateMode::Add}) {
    g->File2Gates(m, head_fn);
    EXPECT_EQ(g->GetNGates(), 2);
    EXPECT_TRUE(g->Fcomdemon);
    EXPECT_EQ(g->FpText[0], 'R');
    EXPECT_EQ(g->FGateFileName, head_fn);
  }
}

TEST(GateFile, BadFilesRaiseCleanErrors) {
  Bytes head(kFixture.begin(), kFixture.begin() + kFixtureHead);
  Bytes rec0(kFixture.begin() + kFixtureHead, kFixture.begin() + kFixtureHead + 14);
  auto with_len = [&](uint16_t len) {
    Bytes b = head;
    b[16] = uint8_t(len);
    b[17] = uint8_t(len >> 8);
    return b;
  };
  auto cat = [](Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  Bytes rec24 = rec0;
  rec24[0] = 24;
  Bytes truncated = with_len(40);
  truncated.resize(30);
  Bytes bare = with_len(20);
  bare.resize(20);
  Bytes one_short = with_len(31);
  one_short.resize(30);

  struct Case {
    const char* what;
    Bytes file;
    TGateMode mode;
    std::string error;
    int gates_after;    // the set held 2 gates of the fixture before
    bool text_changed;  // the header text block was replaced
  } cases[] = {
      {"shorter than the identifier header", Bytes(kFixture.begin(), kFixture.begin() + 10), TGateMode::New,
       "read", 2, false},
      {"empty file", Bytes{}, TGateMode::New, "read", 2, false},
      {"one byte short of the identifier header", Bytes(kFixture.begin(), kFixture.begin() + 17),
       TGateMode::New, "read", 2, false},
      {"header length 17", cat(with_len(17), rec0), TGateMode::New, "range", 2, false},
      {"header length 19, short of the mode and reserved bytes", cat(with_len(19), rec0), TGateMode::New,
       "range", 2, false},
      {"header length beyond the file", truncated, TGateMode::New, "overflow", 2, false},
      {"header length one beyond the file", one_short, TGateMode::New, "overflow", 2, false},
      {"header length 65535", with_len(65535), TGateMode::Add, "overflow", 2, false},
      {"body of 5 bytes, mode New", cat(head, Bytes(5, 0)), TGateMode::New, "overflow", 0, true},
      {"body of 5 bytes, mode Add", cat(head, Bytes(5, 0)), TGateMode::Add, "overflow", 2, true},
      {"channel 24 after a good record", cat(cat(head, rec0), rec24), TGateMode::New, "range", 1, true},
      {"trailing bytes after whole records", cat(cat(head, rec0), Bytes(13, 0xFF)), TGateMode::New, "none", 1,
       true},
      {"header length 20: the text block is empty", cat(bare, rec0), TGateMode::New, "none", 1, true},
  };
  vexal::test::TempDir dir;
  std::u16string good = put(dir, "good.gts", kFixture);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Gates g = make(good);
    g->Fcomdemon = true;
    std::u16string fn = put(dir, "bad.gts", c.file);
    const char* text_before = g->FpText;
    EXPECT_EQ(raised([&] { g->File2Gates(c.mode, fn); }), c.error);
    EXPECT_EQ(g->GetNGates(), c.gates_after);
    EXPECT_EQ(g->FGateFileName, fn);
    EXPECT_EQ(g->FpText != text_before, c.text_changed);
    EXPECT_EQ(g->Fcomdemon, !c.text_changed);  // the files' mode byte is 0, the set's was 1
    if (!c.text_changed) {
      EXPECT_EQ(g->FLText, kFixtureHead - 20);
    }
    EXPECT_EQ(g->FpText[g->FLText], 0);
    // The counts agree with the lists whatever happened.
    for (int ch = 0; ch < TAngleGates::kChannels; ++ch) {
      EXPECT_EQ(size_t(g->FNGates[ch]), g->FGates[ch].size());
      EXPECT_EQ(g->FNGatesm1[ch], g->FNGates[ch] - 1);
    }
  }
}

TEST(GateFile, MissingOrUnwritableFiles) {
  vexal::test::TempDir dir;
  std::u16string missing = dir.file("none.gts");
  EXPECT_EQ(raised([&] { make(missing); }), "file-open");
  Gates g = make();
  g->AddGt(gate(1, 0.1f, 0.2f));
  // A file that cannot be opened leaves the existing gates alone even in mode New.
  EXPECT_EQ(raised([&] { g->File2Gates(TGateMode::New, missing); }), "file-open");
  EXPECT_EQ(g->GetNGates(), 1);
  EXPECT_EQ(raised([&] { g->Gates2File(dir.file("no/such/dir/x"), u"", u""); }), "file-open");

  // A header too long for its 16-bit length is refused before the old file is replaced.
  std::u16string fn = put(dir, "keep.gts", kFixture);
  // 25 + 65510 = 65535 is odd, and the padding byte makes it 65536, one more than 16 bits can
  // hold.
  EXPECT_EQ(raised([&] { g->Gates2File(fn, u"", std::u16string(65510, u'x')); }), "range");
  EXPECT_EQ(contents(fn), kFixture);
  g->Gates2File(fn, u"", std::u16string(65509, u'x'));  // 65534 fits
  // The extra 14 bytes are the record of the one gate added above.
  EXPECT_EQ(contents(fn).size(), 65534u + 14);
}

// A revolution from tick 1000 to tick 2000 on tacho channel 0, without speed correction.
void turn(TAngleGates& g) { g.SetTurn(0, 1000, 2000, 0.0); }
// Turns a phase into ticks of the revolution set by turn(): 0.25 becomes tick 1250 and 1.1 becomes
// 2100, past the right end.
TIndex pulse(uint8_t chan, double phase) { return TIndex{chan, 0, uint32_t(1000 + phase * 1000)}; }

TEST(InGates, AdmittingGateTakesOnePulsePerRevolution) {
  Gates g = make();
  g->AddGt(gate(5, 0.2f, 0.3f));
  turn(*g);
  EXPECT_TRUE(g->InGates(pulse(5, 0.25)));
  EXPECT_EQ(g->FPeekInGate[5][0], 0.25f);
  // 0.26 lies inside the gate too, but the gate was used up by the pulse at 0.25; 0.5 fails simply
  // by being outside.
  EXPECT_FALSE(g->InGates(pulse(5, 0.26)));
  EXPECT_FALSE(g->InGates(pulse(5, 0.5)));
  turn(*g);
  EXPECT_EQ(g->FPeekInGate[5][0], -10.0f);
  EXPECT_TRUE(g->InGates(pulse(5, 0.26)));
}

TEST(InGates, WhichPulsesPass) {
  struct Case {
    const char* what;
    bool comdemon;
    std::vector<TAngleGate> gates;
    TIndex ind;
    bool passes;
  } cases[] = {
      {"no gates on the channel, admitting mode", true, {gate(1, 0.2f, 0.3f)}, pulse(2, 0.25), true},
      {"no gates on the channel, rejecting mode", false, {gate(1, 0.2f, 0.3f)}, pulse(2, 0.25), true},
      {"channel 24", true, {gate(1, 0.2f, 0.3f)}, pulse(24, 0.25), true},
      {"channel 255", true, {}, pulse(255, 0.25), true},
      {"gates of another tacho, rejecting mode", false, {gate(5, 0.2f, 0.3f, 0, 1)}, pulse(5, 0.25), true},
      {"gates of another tacho, admitting mode", true, {gate(5, 0.2f, 0.3f, 1, 1)}, pulse(5, 0.25), false},
      {"inside a rejecting gate", false, {gate(5, 0.2f, 0.3f, 0)}, pulse(5, 0.25), false},
      {"demon 2 rejects too", false, {gate(5, 0.2f, 0.3f, 2)}, pulse(5, 0.25), false},
      {"outside a rejecting gate", false, {gate(5, 0.2f, 0.3f, 0)}, pulse(5, 0.35), true},
      {"outside every admitting gate", true, {gate(5, 0.2f, 0.3f)}, pulse(5, 0.35), false},
      {"the first matching gate decides: rejecting",
       true,
       {gate(5, 0.1f, 0.3f, 0), gate(5, 0.2f, 0.4f, 1)},
       pulse(5, 0.25),
       false},
      {"the first matching gate decides: admitting",
       false,
       {gate(5, 0.1f, 0.3f, 1), gate(5, 0.2f, 0.4f, 0)},
       pulse(5, 0.25),
       true},
      {"edges are outside the gate", true, {gate(5, 0.25f, 0.5f)}, pulse(5, 0.25), false},
      {"a phase over 1 is folded back", true, {gate(5, 0.05f, 0.15f)}, pulse(5, 1.1), true},
      {"a phase of exactly 1 stays at the revolution's end",
       true,
       {gate(5, 0.95f, 1.05f)},
       pulse(5, 1.0),
       true},
      {"a phase of exactly 1 is not folded to 0", true, {gate(5, -0.05f, 0.05f)}, pulse(5, 1.0), false},
      {"a pulse before the revolution", true, {gate(5, 0.0f, 1.0f)}, TIndex{5, 0, 990}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Gates g = make();
    g->Fcomdemon = c.comdemon;
    for (const auto& gt : c.gates) g->AddGt(gt);
    turn(*g);
    EXPECT_EQ(g->InGates(c.ind), c.passes);
  }
}

TEST(InGates, PhaseCarriesTheSpeedCorrection) {
  Gates g = make();
  g->AddGt(gate(2, 0.0f, 1.0f));
  g->SetTurn(0, 1000, 2000, 0.5);
  EXPECT_TRUE(g->InGates(pulse(2, 0.5)));
  // The phase x becomes x * ((x - 1) * fk + 1), so 0 and 1 stay in place and only phases between
  // them shift. Here that is 0.5 * 0.75.
  EXPECT_EQ(g->FPeekInGate[2][0], 0.375f);  // 0.5 * ((0.5 - 1) * 0.5 + 1)
}

TEST(InGates, AGateAddedMidRevolutionWaitsForTheNextTurn) {
  Gates g = make();
  turn(*g);
  g->AddGt(gate(4, 0.2f, 0.3f));
  // A new gate starts at 0.0, not -10, so it counts as already taken for the rest of this
  // revolution.
  EXPECT_EQ(g->FPeekInGate[4][0], 0.0f);
  EXPECT_FALSE(g->InGates(pulse(4, 0.25)));
  turn(*g);
  EXPECT_TRUE(g->InGates(pulse(4, 0.25)));
}

TEST(InGates, ARevolutionOfLengthZeroIsAFloatingPointError) {
  Gates g = make();
  g->AddGt(gate(4, 0.2f, 0.3f));
  // SetTurn has not been called, so the revolution's length is still zero when the phase is worked
  // out.
  EXPECT_EQ(raised([&] { g->InGates(TIndex{4, 0, 5}); }), "zero-divide");
  EXPECT_TRUE(g->InGates(TIndex{7, 0, 5}));  // a channel without gates never divides
}

TEST(SetTurn, GeometryAndResult) {
  struct Case {
    uint32_t left, right, length;
  } cases[] = {
      {1000, 2000, 1000},
      {4294967000u, 704, 1000},       // across the counter wrap
      {2000, 1000, 4294966296u},      // a step back within 2^24 ticks keeps its 32-bit image
      {20000000, 1000, 4274968296u},  // a step back beyond 2^24 ticks is a wrap
      {5, 5, 0},
  };
  for (const auto& c : cases) {
    Gates g = make();
    // The left index supplies both the tacho channel and the start tick. With channels 2 and 5 the
    // result is -3, equal to 2 - 5; the tick form has no second channel and returns 0.
    EXPECT_EQ(g->SetTurn(TIndex{2, 0, c.left}, TIndex{5, 0, c.right}, 0.0), -3);
    EXPECT_EQ(g->fTachoch, 2);
    EXPECT_EQ(g->FLeftTachoTick, c.left);
    // In each case the length equals right minus left modulo 2^32. Across the wrap, 296 ticks
    // remain up to 2^32 and 704 follow, which makes 1000.
    EXPECT_EQ(g->FTurnDuration, c.length) << c.left << " to " << c.right;
    EXPECT_EQ(g->SetTurn(9, c.left, c.right, 0.0), 0);
    EXPECT_EQ(g->fTachoch, 9);
    EXPECT_EQ(g->FTurnDuration, c.length);
  }
}

TEST(SetTurn, SpeedChangeCoefficient) {
  Gates g = make();
  g->SetTurn(0, 0, 1000, 0.2);
  EXPECT_EQ(g->fk, 0.2);  // a coefficient within -1..1 is taken as it is
  g->SetTurn(TIndex{0, 0, 0}, TIndex{0, 0, 1000}, -0.7);
  EXPECT_EQ(g->fk, 0.2);  // same length: untouched, whatever kom is
  g->SetTurn(0, 0, 1000, 5.0);
  EXPECT_EQ(g->fk, 0.2);
  // Outside -1..1 the coefficient is derived as (previous - new) / 2 / (previous + new), here
  // (1000 - 1100) / 2 / 2100, about -0.0238. The index form adds a tenth of it to nine tenths of
  // the old value.
  g->SetTurn(TIndex{0, 0, 0}, TIndex{0, 0, 1100}, 2.0);  // smoothed
  EXPECT_DOUBLE_EQ(g->fk, 0.9 * 0.2 + 0.1 * (-100.0 / 2 / 2100));
  // The previous length is now 1100, so the difference changes sign.
  g->SetTurn(0, 0, 1000, -2.0);  // the tick form: not smoothed
  EXPECT_DOUBLE_EQ(g->fk, 100.0 / 2 / 2100);
}

TEST(SetTurn, SetTurnAndInGatesStartsEveryCallAfresh) {
  Gates g = make();
  g->AddGt(gate(5, 0.2f, 0.3f, 1, 3));
  TIndex left{3, 0, 1000}, right{3, 0, 2000}, ind{5, 0, 1250};
  EXPECT_TRUE(g->SetTurnAndInGates(77, left, right, ind));  // tch is not used; the tacho is left.Chan
  // The same pulse passes again because each call starts the revolution anew and frees the gate it
  // took before.
  EXPECT_TRUE(g->SetTurnAndInGates(77, left, right, ind));
  EXPECT_EQ(g->fTachoch, 3);
  EXPECT_EQ(g->fk, 0.0);  // a fresh set has no previous revolution to compare with
}

TEST(SetTurn, AFreshSetHasNoPreviousRevolution) {
  for (bool tick_form : {false, true}) {
    SCOPED_TRACE(tick_form);
    Gates g = make();
    // Runs the same sequence through either overload; inside this loop it hides the turn() defined
    // above.
    auto turn = [&](uint32_t left, uint32_t right, double kom) {
      if (tick_form)
        g->SetTurn(0, left, right, kom);
      else
        g->SetTurn(TIndex{0, 0, left}, TIndex{0, 0, right}, kom);
    };
    turn(5000000, 5010000, 2.0);
    EXPECT_EQ(g->fk, 0.0);
    turn(5010000, 5020000, 2.0);  // a steady speed keeps it there
    EXPECT_EQ(g->fk, 0.0);
    turn(5020000, 5030100, 2.0);
    // Lengths go from 10000 to 10100, so the change is -100 / 2 / 20100. The index form smooths it
    // from 0, which leaves a tenth.
    const double change = -100.0 / 2 / 20100;
    EXPECT_DOUBLE_EQ(g->fk, tick_form ? change : 0.1 * change);
    // A revolution of length 0 is none either: the one after it has nothing to compare with.
    turn(5030100, 5030100, 2.0);
    // Read after the zero-length turn, so the check covers only what the turn following it does.
    const double before = g->fk;
    turn(5030100, 5040100, 2.0);
    EXPECT_EQ(g->fk, before);
    // A coefficient within -1..1 is the caller's own and is taken on a fresh set too.
    Gates h = make();
    h->SetTurn(0, 0, 1000, 0.25);
    EXPECT_EQ(h->fk, 0.25);
  }
}

TEST(GlobalIndex, GetSetDelete) {
  Gates g = make();
  for (uint8_t b = 0; b < 2; ++b) g->AddGt(gate(0, 0.1f * b, 0.1f * b + 0.05f, 1, 0, b));
  // Global indexes run through the channels in order: 0 and 1 are channel 0's gates, 2 to 6 are
  // channel 1's, blades 10 to 14.
  for (uint8_t b = 10; b < 15; ++b) g->AddGt(gate(1, 0.1f * (b - 10), 0.1f * (b - 10) + 0.05f, 1, 0, b));
  ASSERT_EQ(g->GetNGates(), 7);
  EXPECT_EQ(g->GetGate(3).Blade, 11);  // channel 1's second gate
  EXPECT_EQ(g->GetGate(6).Blade, 14);
  // An index outside the set gives an all-zero gate instead of an error; SetGate and Delete ignore
  // such an index.
  for (int32_t i : {-1, 7, 1000}) EXPECT_TRUE(same(g->GetGate(i), TAngleGate{})) << i;

  TAngleGate moved = gate(9, 0.5f, 0.6f, 0, 0, 99);
  // The index alone picks the slot, and the gate's own Chan of 9 does not move it to another list.
  g->SetGate(3, moved);
  EXPECT_TRUE(same(g->FGates[1][1], moved));  // stays in channel 1's list
  EXPECT_TRUE(g->FGates[9].empty());
  g->SetGate(7, gate(0, 0, 0));
  g->SetGate(-1, gate(0, 0, 0));
  EXPECT_EQ(g->GetNGates(), 7);

  // Delete keeps each taken phase with its gate.
  turn(*g);
  EXPECT_TRUE(g->InGates(pulse(1, 0.22)));  // taken by blade 12, channel 1 position 2
  g->Delete(3);
  ASSERT_EQ(g->FNGates[1], 4);
  EXPECT_EQ(g->FNGatesm1[1], 3);
  ASSERT_EQ(g->FPeekInGate[1].size(), 4u);
  // Removing position 1 shifts blade 12 down from position 2. Its stored phase has to shift with
  // it, or blade 12 would look free and another gate would look taken.
  EXPECT_EQ(g->FGates[1][1].Blade, 12);
  EXPECT_FLOAT_EQ(g->FPeekInGate[1][1], 0.22f);
  EXPECT_EQ(g->FPeekInGate[1][0], -10.0f);
  for (int32_t i : {-1, 6, 100}) g->Delete(i);
  EXPECT_EQ(g->GetNGates(), 6);
  g->Delete(0);
  g->Delete(0);
  EXPECT_EQ(g->FNGates[0], 0);
  // With channel 0 empty, global index 0 is now the first gate of channel 1.
  EXPECT_EQ(g->GetGate(0).Blade, 10);
}

TEST(GlobalIndex, AddGtChecksTheChannel) {
  Gates g = make();
  g->AddGt(gate(23, 0.1f, 0.2f));
  EXPECT_EQ(g->FNGates[23], 1);
  EXPECT_EQ(g->FNGatesm1[23], 0);
  EXPECT_EQ(raised([&] { g->AddGt(gate(24, 0.1f, 0.2f)); }), "range");
  EXPECT_EQ(g->GetNGates(), 1);
}

}  // namespace

namespace {

// The gate rule taken literally, gate by gate in list order, for comparing with the set's
// own lookup on many random gates and pulses.
bool reference_in_gates(bool comdemon, int tacho, const std::vector<TAngleGate>& gates,
                        std::vector<float>& peek, float x) {
  // The scan stops at the first free gate that contains x. An admitting gate then counts as taken,
  // so a second pulse can reach a gate behind it: with 0.1..0.3 admitting before 0.2..0.4
  // rejecting, in rejecting mode, 0.25 passes once and is blocked the next time. Rejecting gates
  // store nothing and keep blocking. The caller refills peek with -10 for each revolution.
  bool found = false, blocked = false;
  for (size_t k = 0; k < gates.size() && !found && !blocked; ++k) {
    const TAngleGate& g = gates[k];
    // Strict comparisons leave out both edges, and a NaN or reversed gate can never match.
    if (g.TachoChan == tacho && peek[k] == -10.0f && x > g.lpillar && x < g.rpillar) {
      if (g.demon == 1) {
        found = true;
        peek[k] = x;
      } else {
        blocked = true;
      }
    }
  }
  return comdemon ? found : !blocked;
}

TEST(InGates, ManyGatesAgreeWithTheGateByGateRule) {
  // The fixed seed repeats the same run on one toolchain. Other standard libraries may yield
  // different gates, since the real distribution's algorithm is not fixed by the standard.
  std::mt19937 rnd(12345);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  int tabled = 0;
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    const bool comdemon = round % 2 == 0;
    // At least one gate is needed: in admitting mode the reference refuses when its list is empty,
    // while InGates lets pulses through on a channel without gates.
    const int n = 1 + int(rnd() % 300);
    Gates g = make();
    g->Fcomdemon = comdemon;
    std::vector<TAngleGate> list;
    for (int k = 0; k < n; ++k) {
      // Wide gates appear only in rounds 1, 5, 9 and so on, which all run in rejecting mode.
      const bool wide = round % 4 == 1 && unit(rnd) < 0.1f;
      float l = unit(rnd) * 1.2f - 0.1f, w = wide ? unit(rnd) * 0.6f : unit(rnd) * 0.01f;
      TAngleGate gt = gate(6, l, l + w, rnd() % 4 ? 1 : 0, rnd() % 8 ? 0 : 1);
      if (rnd() % 50 == 0) gt.rpillar = gt.lpillar - 0.01f;  // reversed
      if (rnd() % 80 == 0) gt.lpillar = nan;
      // Both pillars land on the same multiple of 1/64, so the gate is empty: 0.3 becomes 19/64 on
      // each side.
      if (rnd() % 9 == 0) gt.lpillar = gt.rpillar = std::floor(gt.lpillar * 64) / 64;  // on cell edges
      // Moves the right pillar up to the next multiple of 1/64. After the line above this can
      // leave a gate of exactly one cell, such as 19/64 to 20/64.
      if (rnd() % 9 == 0) gt.rpillar = std::floor(gt.rpillar * 64 + 1) / 64;
      list.push_back(gt);
      g->AddGt(gt);
    }
    for (int rev = 0; rev < 3; ++rev) {
      // The first revolution starts 7296 ticks before the counter wraps, so the wrap falls inside
      // it. A length of 2^16 makes the phases exact in float, and both sides can be compared
      // without tolerance.
      const uint32_t left = 4294960000u + uint32_t(rev) * 100000u, len = 65536;
      g->SetTurn(0, left, left + len, 0.0);
      // Counts the revolutions for which channel 6 got a lookup table, read after SetTurn.
      tabled += g->fIndex->chan[6].cells != 0;
      std::vector<float> peek(list.size(), -10.0f);
      for (int i = 0; i < 400; ++i) {
        // Phases on and around cell edges and the revolution's ends as well as anywhere.
        int64_t at = rnd() % 3 ? int64_t(rnd() % (len + 2000)) - 1000 : int64_t(rnd() % 129) * 512 - 64;
        // A negative offset wraps in 64 bits, and the cut to 32 bits gives the right tick before
        // left.
        TIndex ind{6, 0, uint32_t(left + uint64_t(at))};
        const float x = [&] {
          long double p = static_cast<long double>(TIndex::Diff(ind.Ticks, left)) / len;
          float v = float(p);
          // Only phases above 1 are folded; exactly 1 and negative ones stay as they are. No speed
          // correction is needed, since SetTurn was given 0.0.
          return v > 1 ? v - 1 : v;
        }();
        // ASSERT stops at the first mismatch, because from then on the two sides could hold
        // different taken gates and later differences would say little.
        ASSERT_EQ(g->InGates(ind), reference_in_gates(comdemon, 0, list, peek, x)) << "pulse at " << at;
      }
      // Equal answers could still come from different gates, so the stored phases are compared
      // gate by gate as well.
      for (size_t k = 0; k < list.size(); ++k) ASSERT_EQ(g->FPeekInGate[6][k], peek[k]) << k;
    }
  }
  EXPECT_GT(tabled, 0);  // the lookup table, not only the plain scan, was compared
}

}  // namespace
