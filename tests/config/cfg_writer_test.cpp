// The configuration writer's bytes for every kind of value.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "cfg_fixture.h"
#include "vexal/errors.h"

namespace {

using vexal::test::Bytes;
using vexal::test::written;

Bytes cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(CfgWriter, ValueLayouts) {
  TCollection two;
  two.Add();
  two.Add();
  struct Case {
    const char* name;
    std::function<void(TCfgWriter&)> write;
    Bytes expect;
  } cases[] = {
      {"int 127", [](TCfgWriter& w) { w.WriteInteger(127); }, {0x02, 0x7F}},
      {"int 128", [](TCfgWriter& w) { w.WriteInteger(128); }, {0x03, 0x80, 0x00}},
      {"int -128", [](TCfgWriter& w) { w.WriteInteger(-128); }, {0x02, 0x80}},
      {"int -129", [](TCfgWriter& w) { w.WriteInteger(-129); }, {0x03, 0x7F, 0xFF}},
      {"int -32768", [](TCfgWriter& w) { w.WriteInteger(-32768); }, {0x03, 0x00, 0x80}},
      {"int 32768", [](TCfgWriter& w) { w.WriteInteger(32768); }, {0x04, 0x00, 0x80, 0x00, 0x00}},
      {"int -1", [](TCfgWriter& w) { w.WriteInteger(-1); }, {0x02, 0xFF}},
      {"int min",
       [](TCfgWriter& w) { w.WriteInteger(std::numeric_limits<int32_t>::min()); },
       {0x04, 0x00, 0x00, 0x00, 0x80}},
      {"false", [](TCfgWriter& w) { w.WriteBoolean(false); }, {0x08}},
      {"true", [](TCfgWriter& w) { w.WriteBoolean(true); }, {0x09}},
      {"single 1.5", [](TCfgWriter& w) { w.WriteSingle(1.5f); }, {0x0F, 0x00, 0x00, 0xC0, 0x3F}},
      {"currency 1.2345",
       [](TCfgWriter& w) { w.WriteCurrency(12345); },
       {0x10, 0x39, 0x30, 0, 0, 0, 0, 0, 0}},
      {"date 2.0", [](TCfgWriter& w) { w.WriteDate(2.0); }, {0x11, 0, 0, 0, 0, 0, 0, 0x00, 0x40}},
      {"empty string", [](TCfgWriter& w) { w.WriteString(""); }, {0x06, 0x00}},
      {"string", [](TCfgWriter& w) { w.WriteString("ab"); }, {0x06, 0x02, 'a', 'b'}},
      {"char", [](TCfgWriter& w) { w.WriteChar('\xC9'); }, {0x06, 0x01, 0xC9}},
      {"empty str", [](TCfgWriter& w) { w.WriteStr(""); }, {0x00}},
      {"str", [](TCfgWriter& w) { w.WriteStr("xy"); }, {0x02, 'x', 'y'}},
      {"wide string",
       [](TCfgWriter& w) { w.WriteWideString(u"A\u0436"); },
       {0x12, 0x02, 0x00, 0x00, 0x00, 0x41, 0x00, 0x36, 0x04}},
      {"empty wide string", [](TCfgWriter& w) { w.WriteWideString(u""); }, {0x12, 0, 0, 0, 0}},
      {"ident false", [](TCfgWriter& w) { w.WriteIdent(u"fALSE"); }, {0x08}},
      {"ident true", [](TCfgWriter& w) { w.WriteIdent(u"TRUE"); }, {0x09}},
      {"ident nil", [](TCfgWriter& w) { w.WriteIdent(u"Nil"); }, {0x0D}},
      {"ident", [](TCfgWriter& w) { w.WriteIdent(u"Falsey"); }, {0x07, 0x06, 'F', 'a', 'l', 's', 'e', 'y'}},
      {"ident cp1251", [](TCfgWriter& w) { w.WriteIdent(u"\u0416"); }, {0x07, 0x01, 0xC6}},
      {"list",
       [](TCfgWriter& w) {
         w.WriteListBegin();
         w.WriteInteger(7);
         w.WriteListEnd();
       },
       {0x01, 0x02, 0x07, 0x00}},
      {"value", [](TCfgWriter& w) { w.WriteValue(vaNil); }, {0x0D}},
      {"signature", [](TCfgWriter& w) { w.WriteSignature("@ZOV"); }, {'@', 'Z', 'O', 'V'}},
      {"collection", [&](TCfgWriter& w) { w.WriteCollection(&two); }, {0x0E, 0x01, 0x00, 0x01, 0x00, 0x00}},
      {"no collection", [](TCfgWriter& w) { w.WriteCollection(nullptr); }, {0x0E, 0x00}},
      {"binary",
       [](TCfgWriter& w) {
         w.WriteBinary({[](void*, TStream* s) { s->Write("\x01\x02\x03", 3); }, nullptr});
       },
       {0x0A, 0x03, 0x00, 0x00, 0x00, 0x01, 0x02, 0x03}},
      {"empty binary",
       [](TCfgWriter& w) {
         w.WriteBinary({nullptr, nullptr});
       },
       {0x0A, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(written(c.write), c.expect);
  }
}

TEST(CfgWriter, LongTextsChangeTheirForm) {
  std::string t300(300, 'q');
  Bytes s = written([&](TCfgWriter& w) { w.WriteString(t300); });
  EXPECT_EQ(s, cat({0x0C, 0x2C, 0x01, 0x00, 0x00}, Bytes(300, 'q')));
  std::string t255(255, 'q');
  EXPECT_EQ(written([&](TCfgWriter& w) { w.WriteString(t255); }), cat({0x06, 0xFF}, Bytes(255, 'q')));
  // A short string is cut to 255 bytes.
  EXPECT_EQ(written([&](TCfgWriter& w) { w.WriteStr(t300); }), cat({0xFF}, Bytes(255, 'q')));
  std::u16string id(300, u'a');
  EXPECT_EQ(written([&](TCfgWriter& w) { w.WriteIdent(id); }), cat({0x07, 0xFF}, Bytes(255, 'a')));
}

// The same values through buffers of every small size give the same bytes.
TEST(CfgWriter, BufferSizeDoesNotChangeTheBytes) {
  auto all = [](TCfgWriter& w) {
    w.WriteSignature("@RECBLD");
    w.WriteInteger(100000);
    w.WriteFloat(0.1);
    w.WriteString(std::string(700, 'z'));
    w.WriteWideString(u"text");
    w.Write("raw", 3);
  };
  Bytes ref = written(all, 4096);
  for (int32_t size : {0, 1, 2, 3, 7, 64, 700}) {
    SCOPED_TRACE(size);
    EXPECT_EQ(written(all, size), ref);
  }
}

TEST(CfgWriter, BufferReachesTheStreamWhenFullOrFlushed) {
  TMemoryStream s;
  {
    std::unique_ptr<TCfgWriter> w(TCfgWriterCreate(&s, 4));
    w->Write("abc", 3);
    EXPECT_EQ(s.Size(), 0);
    EXPECT_EQ(w->GetPosition(), 3);
    w->Write("de", 2);  // fills the buffer, then one byte waits
    EXPECT_EQ(s.Bytes(), Bytes({'a', 'b', 'c', 'd'}));
    EXPECT_EQ(w->GetPosition(), 5);
    w->WriteBuffer();
    EXPECT_EQ(s.Size(), 5);
    w->Write("f", 1);
  }
  // Destroying the writer flushes it.
  EXPECT_EQ(s.Bytes(), Bytes({'a', 'b', 'c', 'd', 'e', 'f'}));
}

TEST(CfgWriter, SetPositionInsideAndOutsideTheBuffer) {
  TMemoryStream s;
  std::unique_ptr<TCfgWriter> w(TCfgWriterCreate(&s, 64));
  w->Write("0123456789", 10);
  w->SetPosition(4);  // inside the buffered part
  w->Write("ab", 2);
  w->FlushBuffer();
  // The bytes after the new position were never written.
  EXPECT_EQ(s.Bytes(), Bytes({'0', '1', '2', '3', 'a', 'b'}));

  w->Write("XY", 2);
  w->SetPosition(1);  // before the stream position: flush, then seek
  EXPECT_EQ(s.Size(), 8);
  w->Write("#", 1);
  EXPECT_EQ(w->GetPosition(), 2);
  w->FlushBuffer();
  EXPECT_EQ(s.Bytes(), Bytes({'0', '#', '2', '3', 'a', 'b', 'X', 'Y'}));
}

// A stream that discards what it is given but keeps its position: far positions cost nothing.
struct SinkStream : TStream {
  int64_t pos = 0;
  int32_t Read(void*, int32_t) override { return 0; }
  int32_t Write(const void*, int32_t n) override {
    pos += n;
    return n;
  }
  int64_t Seek(int64_t off, TSeekOrigin o) override { return pos = (o == soBeginning ? 0 : pos) + off; }
};

TEST(CfgWriter, PositionsFromTwoGibibytesOnAreOutOfRange) {
  SinkStream s;
  std::unique_ptr<TCfgWriter> w(TCfgWriterCreate(&s, 16));
  s.pos = int64_t(1) << 31;
  EXPECT_THROW(w->GetPosition(), vexal::RangeError);
  EXPECT_THROW(w->SetPosition(0), vexal::RangeError);
  s.pos = (int64_t(1) << 31) - 1;
  EXPECT_EQ(w->GetPosition(), std::numeric_limits<int32_t>::max());
  w->WriteValue(vaNull);
  EXPECT_THROW(w->GetPosition(), vexal::RangeError);
}

// A stream that takes nothing.
struct FullStream : TStream {
  int32_t Read(void*, int32_t) override { return 0; }
  int32_t Write(const void*, int32_t) override { return 0; }
  int64_t Seek(int64_t, TSeekOrigin) override { return 0; }
};

TEST(CfgWriter, FailuresAndAbstractFlush) {
  FullStream full;
  std::unique_ptr<TCfgWriter> w(TCfgWriterCreate(&full, 4));
  w->WriteInteger(1);
  EXPECT_THROW(w->FlushBuffer(), vexal::InOutError);
  std::unique_ptr<TCfgFiler> f(TCfgFilerCreate(&full, 8));
  EXPECT_THROW(f->FlushBuffer(), vexal::AbstractError);
  EXPECT_THROW(TCfgWriterCreate(&full, -1), vexal::RangeError);
}

}  // namespace
