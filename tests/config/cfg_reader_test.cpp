// The configuration reader against bytes written by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "cfg_fixture.h"
#include "vexal/errors.h"

namespace {

using vexal::test::Bytes;
using vexal::test::ReaderOn;
using vexal::test::written;

const std::string kPastEnd = "ошчтфайла";

// One read on the given bytes: what it returns and how many bytes it consumes.
struct ReadCase {
  const char* name;
  Bytes bytes;
  std::function<void(TCfgReader&)> check;
  int32_t consumed;
};

void run(const ReadCase& c, int32_t buf) {
  SCOPED_TRACE(std::string(c.name) + " buffer " + std::to_string(buf));
  ReaderOn r(c.bytes, buf);
  c.check(*r);
  EXPECT_EQ(r->GetPosition(), c.consumed);
}

TEST(CfgReader, ValuesAndTheirFallbacks) {
  const ReadCase cases[] = {
      {"int8 sign-extends", {0x02, 0xFE}, [](TCfgReader& r) { EXPECT_EQ(r.ReadInteger(), -2); }, 2},
      {"int16", {0x03, 0x00, 0x80}, [](TCfgReader& r) { EXPECT_EQ(r.ReadInteger(), -32768); }, 3},
      {"int32", {0x04, 0x00, 0x80, 0x00, 0x00}, [](TCfgReader& r) { EXPECT_EQ(r.ReadInteger(), 32768); }, 5},
      {"int from other tag gives 0",
       {0x06, 0x01, 0x41},
       [](TCfgReader& r) { EXPECT_EQ(r.ReadInteger(), 0); },
       1},
      {"single", {0x0F, 0x00, 0x00, 0xC0, 0x3F}, [](TCfgReader& r) { EXPECT_EQ(r.ReadSingle(), 1.5f); }, 5},
      {"single from int8", {0x02, 0x05}, [](TCfgReader& r) { EXPECT_EQ(r.ReadSingle(), 5.0f); }, 2},
      // An extended value is not a Single: only its tag is taken.
      {"single from extended",
       {0x05, 0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F},
       [](TCfgReader& r) { EXPECT_EQ(r.ReadSingle(), 0.0f); },
       1},
      {"float from int16", {0x03, 0x00, 0x01}, [](TCfgReader& r) { EXPECT_EQ(r.ReadFloat(), 256.0); }, 3},
      {"currency",
       {0x10, 0x39, 0x30, 0, 0, 0, 0, 0, 0},
       [](TCfgReader& r) { EXPECT_EQ(r.ReadCurrency(), 12345); },
       9},
      {"currency from int", {0x02, 0xFD}, [](TCfgReader& r) { EXPECT_EQ(r.ReadCurrency(), -30000); }, 2},
      {"date", {0x11, 0, 0, 0, 0, 0, 0, 0x00, 0x40}, [](TCfgReader& r) { EXPECT_EQ(r.ReadDate(), 2.0); }, 9},
      {"date from int", {0x03, 0x10, 0x27}, [](TCfgReader& r) { EXPECT_EQ(r.ReadDate(), 10000.0); }, 3},
      {"false", {0x08}, [](TCfgReader& r) { EXPECT_FALSE(r.ReadBoolean()); }, 1},
      {"true", {0x09}, [](TCfgReader& r) { EXPECT_TRUE(r.ReadBoolean()); }, 1},
      {"boolean from int8 takes the tag",
       {0x02, 0x09},
       [](TCfgReader& r) { EXPECT_FALSE(r.ReadBoolean()); },
       1},
      {"string", {0x06, 0x02, 'h', 'i'}, [](TCfgReader& r) { EXPECT_EQ(r.ReadString(), "hi"); }, 4},
      {"long string",
       {0x0C, 0x03, 0, 0, 0, 'a', 'b', 'c'},
       [](TCfgReader& r) { EXPECT_EQ(r.ReadString(), "abc"); },
       8},
      {"string from int32 takes the tag",
       {0x04, 0x01, 0x02, 0x03, 0x04},
       [](TCfgReader& r) { EXPECT_EQ(r.ReadString(), ""); },
       1},
      {"negative long length reads empty",
       {0x0C, 0xFF, 0xFF, 0xFF, 0xFF, 'x'},
       [](TCfgReader& r) { EXPECT_EQ(r.ReadString(), ""); },
       5},
      {"empty str", {0x00, 0x07}, [](TCfgReader& r) { EXPECT_EQ(r.ReadStr(), ""); }, 1},
      {"str", {0x02, 'o', 'k'}, [](TCfgReader& r) { EXPECT_EQ(r.ReadStr(), "ok"); }, 3},
      {"wide string",
       {0x12, 0x02, 0, 0, 0, 0x41, 0x00, 0x36, 0x04},
       [](TCfgReader& r) { EXPECT_EQ(r.ReadWideString(), u"A\u0436"); },
       9},
      // Any tag is taken as the wide string's.
      {"wide string after another tag",
       {0x06, 0x01, 0, 0, 0, 0x42, 0x00},
       [](TCfgReader& r) { EXPECT_EQ(r.ReadWideString(), u"B"); },
       7},
      {"char", {0x06, 0x01, 0xC9}, [](TCfgReader& r) { EXPECT_EQ(r.ReadChar(), '\xC9'); }, 3},
      // Length 2: the short string is skipped and the byte after it is the result.
      {"char after a longer text",
       {0x06, 0x02, 'a', 'b', 'c'},
       [](TCfgReader& r) { EXPECT_EQ(r.ReadChar(), 'c'); },
       5},
      // Not a string tag: the value is skipped first.
      {"char after another value",
       {0x02, 0x07, 0x01, 'z'},
       [](TCfgReader& r) { EXPECT_EQ(r.ReadChar(), 'z'); },
       4},
      {"ident",
       {0x07, 0x03, 'R', 'p', 0xEC},
       [](TCfgReader& r) { EXPECT_EQ(r.ReadIdent(), u"Rp\u043C"); },
       5},
      {"ident false", {0x08}, [](TCfgReader& r) { EXPECT_EQ(r.ReadIdent(), u"False"); }, 1},
      {"ident true", {0x09}, [](TCfgReader& r) { EXPECT_EQ(r.ReadIdent(), u"True"); }, 1},
      {"ident nil", {0x0D}, [](TCfgReader& r) { EXPECT_EQ(r.ReadIdent(), u"nil"); }, 1},
      {"ident from other tag leaves the result",
       {0x02, 0x01},
       [](TCfgReader& r) {
         std::u16string s = u"kept";
         r.ReadIdent(s);
         EXPECT_EQ(s, u"kept");
       },
       1},
      {"word", {0x34, 0x12}, [](TCfgReader& r) { EXPECT_EQ(r.ReadWord(), 0x1234); }, 2},
      {"value", {0x0D}, [](TCfgReader& r) { EXPECT_EQ(r.ReadValue(), vaNil); }, 1},
      {"next value does not consume",
       {0x09},
       [](TCfgReader& r) {
         EXPECT_EQ(r.NextValue(), vaTrue);
         EXPECT_FALSE(r.EndOfList());
       },
       0},
      {"end of list", {0x00}, [](TCfgReader& r) { EXPECT_TRUE(r.EndOfList()); }, 0},
      {"list begin and end",
       {0x01, 0x00},
       [](TCfgReader& r) {
         r.ReadListBegin();
         r.ReadListEnd();
       },
       2},
      {"check value on a long string takes only its tag",
       {0x0C, 0x03, 0, 0, 0, 'a', 'b', 'c'},
       [](TCfgReader& r) { r.CheckValue(vaString); },
       1},
      {"check value skips a list",
       {0x01, 0x06, 0x01, 'x', 0x00, 0x09},
       [](TCfgReader& r) {
         r.CheckValue(vaInt8);
         EXPECT_TRUE(r.ReadBoolean());
       },
       6},
  };
  for (const auto& c : cases)
    for (int32_t buf : {1, 3, 1024}) run(c, buf);
}

TEST(CfgReader, SkipValueConsumesWhatItsTagSays) {
  const std::pair<const char*, Bytes> cases[] = {
      {"list of an int", {0x01, 0x02, 0x07, 0x00}},
      {"nested lists", {0x01, 0x01, 0x00, 0x06, 0x01, 'a', 0x01, 0x00, 0x00}},
      {"int16", {0x03, 0x01, 0x02}},
      {"int32", {0x04, 1, 2, 3, 4}},
      {"extended", {0x05, 0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}},
      {"string", {0x06, 0x02, 'a', 'b'}},
      {"ident", {0x07, 0x01, 'a'}},
      {"binary", {0x0A, 0x03, 0, 0, 0, 1, 2, 3}},
      {"collection", {0x0E, 0x01, 0x00, 0x02, 0x05, 0x01, 0x00, 0x00}},
      {"high bit ignored", {0x82, 0x11}},
      // These payloads are not skipped: the tag alone goes.
      {"single", {0x0F}},
      {"long string", {0x0C}},
      {"wide string", {0x12}},
      {"set", {0x0B}},
      {"nil", {0x0D}},
  };
  for (const auto& [name, b] : cases) {
    SCOPED_TRACE(name);
    Bytes padded = b;
    padded.insert(padded.end(), {0x01, 0x02, 0x03, 0x04, 0x05});  // what follows is left alone
    ReaderOn r(padded, 2);
    r->SkipValue();
    EXPECT_EQ(r->GetPosition(), int32_t(b.size()));
  }
}

TEST(CfgReader, CopyValueRewritesThroughTheWriter) {
  const struct {
    const char* name;
    Bytes in, out;
  } cases[] = {
      {"int narrows", {0x04, 0x05, 0, 0, 0}, {0x02, 0x05}},
      {"long string gets short form", {0x0C, 0x01, 0, 0, 0, 'q'}, {0x06, 0x01, 'q'}},
      // Ten bytes that no Double holds survive the copy.
      {"extended raw",
       {0x05, 0x01, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x7F},
       {0x05, 0x01, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x7F}},
      {"ident", {0x07, 0x02, 'i', 'd'}, {0x07, 0x02, 'i', 'd'}},
      {"binary", {0x0A, 0x02, 0, 0, 0, 9, 8}, {0x0A, 0x02, 0, 0, 0, 9, 8}},
      {"set", {0x0B, 0x01, 'a', 0x02, 'b', 'c', 0x00}, {0x0B, 0x01, 'a', 0x02, 'b', 'c', 0x00}},
      {"list", {0x01, 0x04, 0x01, 0, 0, 0, 0x09, 0x00}, {0x01, 0x02, 0x01, 0x09, 0x00}},
      {"collection", {0x0E, 0x01, 0x00, 0x00}, {0x0E, 0x01, 0x00, 0x00}},
      {"other tag alone", {0x0F, 0x00, 0x00, 0xC0, 0x3F}, {0x0F}},
      {"true", {0x09}, {0x09}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderOn r(c.in, 3);
    EXPECT_EQ(written([&](TCfgWriter& w) { r->CopyValue(&w); }), c.out);
  }
}

TEST(CfgReader, ReadingPastTheEndFails) {
  for (int32_t buf : {1, 2, 16}) {
    SCOPED_TRACE(buf);
    ReaderOn r({1, 2, 3}, buf);
    uint8_t four[4];
    try {
      r->Read(four, 4);
      FAIL() << "no error";
    } catch (const vexal::ReadError& e) {
      EXPECT_EQ(e.what(), kPastEnd);
    }
  }
  ReaderOn empty({}, 16);
  EXPECT_THROW(empty->ReadValue(), vexal::ReadError);
  // A reader without a buffer reads nothing.
  ReaderOn none({1, 2, 3}, 0);
  EXPECT_THROW(none->ReadValue(), vexal::ReadError);
}

// Length fields larger than the stream fail before anything is allocated for them.
TEST(CfgReader, LengthsBeyondTheStreamFail) {
  const std::pair<const char*, std::function<void(TCfgReader&)>> cases[] = {
      {"long string", [](TCfgReader& r) { r.ReadString(); }},
      {"wide string", [](TCfgReader& r) { r.ReadWideString(); }},
      {"skip binary", [](TCfgReader& r) { r.SkipValue(); }},
      {"copy binary", [](TCfgReader& r) { written([&](TCfgWriter& w) { r.CopyValue(&w); }); }},
  };
  const Bytes heads[] = {{0x0C}, {0x12}, {0x0A}, {0x0A}};
  // A huge length, and one that runs a single byte past the end.
  for (uint8_t len : {0xFF, 0x03})
    for (size_t i = 0; i < std::size(cases); ++i) {
      SCOPED_TRACE(std::string(cases[i].first) + " " + std::to_string(len));
      Bytes b = heads[i];
      if (len == 0xFF)
        b.insert(b.end(), {0xFF, 0xFF, 0xFF, 0x7F, 'a', 'b'});
      else
        b.insert(b.end(), {len, 0, 0, 0, 'a', 'b'});
      ReaderOn r(b, 4);
      try {
        cases[i].second(*r);
        FAIL() << "no error";
      } catch (const vexal::ReadError& e) {
        EXPECT_EQ(e.what(), kPastEnd);
      }
    }
}

TEST(CfgReader, SignatureMustMatchExactly) {
  const std::pair<const char*, bool> cases[] = {
      {"@ZOV", true}, {"@ZOM", false}, {"#ZOV", false}, {"@zov", false}, {"@ZO", false}};
  for (const auto& [file, ok] : cases) {
    SCOPED_TRACE(file);
    std::string f = file;
    ReaderOn r(Bytes(f.begin(), f.end()), 16);
    if (ok) {
      r->ReadSignature("@ZOV");
      EXPECT_EQ(r->GetPosition(), 4);
      continue;
    }
    try {
      r->ReadSignature("@ZOV");
      FAIL() << "no error";
    } catch (const vexal::ReadError& e) {
      EXPECT_EQ(e.what(), f.size() < 4 ? kPastEnd : std::string("Invalid image"));
    }
  }
}

// n lists, each holding the next.
Bytes nested(size_t n) {
  Bytes b(2 * n, vaNull);
  std::fill(b.begin(), b.begin() + std::ptrdiff_t(n), uint8_t(vaList));
  return b;
}

TEST(CfgReader, DeepNestingIsRefusedNotFollowed) {
  Bytes deep = nested(kCfgMaxNesting + 10);
  for (auto op : {+[](TCfgReader& r) { r.SkipValue(); },
                  +[](TCfgReader& r) { written([&](TCfgWriter& w) { r.CopyValue(&w); }); }}) {
    ReaderOn r(deep, 64);
    try {
      op(*r);
      FAIL() << "no error";
    } catch (const vexal::ReadError& e) {
      EXPECT_STREQ(e.what(), "Invalid image");
    }
  }
  Bytes fine = nested(kCfgMaxNesting);
  ReaderOn r(fine, 64);
  r->SkipValue();
  EXPECT_EQ(r->GetPosition(), int32_t(fine.size()));
}

struct Counting : TCollection {
  int begins = 0, ends = 0, clears = 0;
  void Clear() override {
    ++clears;
    TCollection::Clear();
  }
  void BeginUpdate() override { ++begins; }
  void EndUpdate() override { ++ends; }
};

TEST(CfgReader, ReadCollection) {
  Counting c;
  c.FCount = 5;
  // Items with and without an order value.
  ReaderOn r({0x01, 0x00, 0x02, 0x03, 0x01, 0x00, 0x00, 0x09}, 2);
  r->ReadCollection(&c);
  EXPECT_EQ(c.Count(), 2);
  EXPECT_EQ(c.clears, 1);
  EXPECT_EQ(r->GetPosition(), 7);

  ReaderOn empty({0x00}, 2);
  empty->ReadCollection(&c);
  EXPECT_EQ(c.Count(), 2);  // an empty list does not clear
  EXPECT_EQ(c.clears, 1);

  ReaderOn cut({0x01, 0x00, 0x01}, 2);
  EXPECT_THROW(cut->ReadCollection(&c), vexal::ReadError);
  EXPECT_EQ(c.begins, 3);
  EXPECT_EQ(c.ends, 3);
}

TEST(CfgReader, Positions) {
  TMemoryStream s(Bytes{0x02, 0x01, 0x02, 0x02, 0x02, 0x03, 0x02, 0x04});
  {
    std::unique_ptr<TCfgReader> r(TCfgReaderCreate(&s, 4));
    EXPECT_EQ(r->ReadInteger(), 1);
    EXPECT_EQ(r->GetPosition(), 2);
    EXPECT_EQ(s.Position(), 4);
    r->FlushBuffer();
    EXPECT_EQ(s.Position(), 2);
    EXPECT_EQ(r->ReadInteger(), 2);
    r->SetPosition(6);
    EXPECT_EQ(r->ReadInteger(), 4);
    r->SetPosition(4);
    EXPECT_EQ(r->ReadValue(), vaInt8);
    EXPECT_EQ(s.Position(), 8);
  }
  // Destroying the reader puts the stream at the logical position.
  EXPECT_EQ(s.Position(), 5);
}

TEST(CfgReader, ErrorCallbackAndHooks) {
  ReaderOn r({}, 4);
  EXPECT_FALSE(r->Error("x"));
  struct Seen {
    TCfgReader* reader = nullptr;
    std::string message;
  } seen;
  r->OnError() = {[](void* d, TCfgReader* rd, const std::string& m, bool& handled) {
                    auto* s = static_cast<Seen*>(d);
                    s->reader = rd;
                    s->message = m;
                    EXPECT_FALSE(handled);
                    handled = true;
                  },
                  &seen};
  EXPECT_TRUE(r->Error("bad value"));
  EXPECT_EQ(seen.reader, r.r.get());
  EXPECT_EQ(seen.message, "bad value");

  ValueError();
  try {
    ReadError(u"\u043E\u0448\u0447\u0442\u0444\u0430\u0439\u043B\u0430");
    FAIL() << "no error";
  } catch (const vexal::ReadError& e) {
    EXPECT_EQ(e.what(), kPastEnd);
  }
}

TEST(CfgReader, EveryKindRoundTrips) {
  TCollection three;
  three.FCount = 3;
  std::string long_text(1000, 'L');
  auto write_all = [&](TCfgWriter& w) {
    w.WriteSignature("@ZOV");
    for (int32_t v : {0, -1, 127, 128, -32769, 2147483647}) w.WriteInteger(v);
    w.WriteBoolean(true);
    w.WriteBoolean(false);
    w.WriteFloat(-1e-310);
    w.WriteSingle(3.25f);
    w.WriteCurrency(-987654321012LL);
    w.WriteDate(45000.5);
    w.WriteString("short");
    w.WriteString(long_text);
    w.WriteStr("s");
    w.WriteWideString(u"\u0416\u0437");
    w.WriteChar('c');
    w.WriteIdent(u"Name");
    w.WriteIdent(u"true");
    w.WriteListBegin();
    w.WriteInteger(1);
    w.WriteListEnd();
    w.WriteCollection(&three);
    w.WriteBinary({[](void*, TStream* s) { s->Write("bin", 3); }, nullptr});
  };
  Bytes b = written(write_all, 5);
  ReaderOn r(b, 7);
  r->ReadSignature("@ZOV");
  for (int32_t v : {0, -1, 127, 128, -32769, 2147483647}) EXPECT_EQ(r->ReadInteger(), v);
  EXPECT_TRUE(r->ReadBoolean());
  EXPECT_FALSE(r->ReadBoolean());
  EXPECT_EQ(r->ReadFloat(), -1e-310);
  EXPECT_EQ(r->ReadSingle(), 3.25f);
  EXPECT_EQ(r->ReadCurrency(), -987654321012LL);
  EXPECT_EQ(r->ReadDate(), 45000.5);
  EXPECT_EQ(r->ReadString(), "short");
  EXPECT_EQ(r->ReadString(), long_text);
  EXPECT_EQ(r->ReadStr(), "s");
  EXPECT_EQ(r->ReadWideString(), u"\u0416\u0437");
  EXPECT_EQ(r->ReadChar(), 'c');
  EXPECT_EQ(r->ReadIdent(), u"Name");
  EXPECT_EQ(r->ReadIdent(), u"True");
  r->ReadListBegin();
  EXPECT_EQ(r->ReadInteger(), 1);
  r->ReadListEnd();
  EXPECT_EQ(r->ReadValue(), vaCollection);
  TCollection got;
  r->ReadCollection(&got);
  EXPECT_EQ(got.Count(), 3);
  EXPECT_EQ(r->ReadValue(), vaBinary);
  int32_t n = 0;
  r->Read(&n, 4);
  char bin[3];
  r->Read(bin, 3);
  EXPECT_EQ(std::string(bin, size_t(n)), "bin");
  EXPECT_EQ(r->GetPosition(), int32_t(b.size()));

  // Copying every tagged value of whole kinds gives the same stream.
  Bytes tagged = written([&](TCfgWriter& w) {
    for (int32_t v : {0, -1, 128, 2147483647}) w.WriteInteger(v);
    w.WriteBoolean(true);
    w.WriteFloat(0.1);
    w.WriteString("short");
    w.WriteString(long_text);
    w.WriteChar('c');
    w.WriteIdent(u"Name");
    w.WriteIdent(u"nil");
    w.WriteListBegin();
    w.WriteInteger(1);
    w.WriteListBegin();
    w.WriteListEnd();
    w.WriteListEnd();
    w.WriteCollection(&three);
    w.WriteBinary({[](void*, TStream* s) { s->Write("bin", 3); }, nullptr});
  });
  ReaderOn again(tagged, 3);
  Bytes copy = written(
      [&](TCfgWriter& w) {
        while (again->GetPosition() < int32_t(tagged.size())) again->CopyValue(&w);
      },
      2);
  EXPECT_EQ(copy, tagged);
}

}  // namespace
