// A host's own stream, collection and configuration through the configuration writer and
// reader of the shared library.
#include <gtest/gtest.h>
#include <vexal/vexal.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

// The host's stream: keeps its bytes scrambled, as a host storing them elsewhere might.
class ScrambledStream : public TStream {
 public:
  int32_t Read(void* buffer, int32_t count) override {
    int32_t n = int32_t(std::max<int64_t>(0, std::min<int64_t>(count, int64_t(bytes.size()) - pos_)));
    auto* out = static_cast<uint8_t*>(buffer);
    for (int32_t i = 0; i < n; ++i) out[i] = bytes[size_t(pos_ + i)] ^ kKey;
    pos_ += n;
    return n;
  }
  int32_t Write(const void* buffer, int32_t count) override {
    if (pos_ + count > int64_t(bytes.size())) bytes.resize(size_t(pos_ + count));
    auto* in = static_cast<const uint8_t*>(buffer);
    for (int32_t i = 0; i < count; ++i) bytes[size_t(pos_ + i)] = in[i] ^ kKey;
    pos_ += count;
    return count;
  }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override {
    int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? pos_ : int64_t(bytes.size());
    if (base + offset < 0) throw vexal::RangeError();
    return pos_ = base + offset;
  }
  static constexpr uint8_t kKey = 0x5A;
  std::vector<uint8_t> bytes;

 private:
  int64_t pos_ = 0;
};

// The host's collection counts what the reader does to it.
class Shelf : public TCollection {
 public:
  void Clear() override {
    ++clears;
    TCollection::Clear();
  }
  void BeginUpdate() override {
    ++updates;
    TCollection::BeginUpdate();
  }
  int clears = 0, updates = 0;
};

TEST(HostStream, CarriesEveryKindOfValueThroughWriterAndReader) {
  // The filers' buffer sizes: smaller than any value, odd, larger than everything.
  for (int32_t buf : {1, 7, 4096}) {
    SCOPED_TRACE(buf);
    ScrambledStream s;
    Shelf out;
    for (int i = 0; i < 7; ++i) out.Add();
    {
      std::unique_ptr<TCfgWriter> w(TCfgWriterCreate(&s, buf));
      w->WriteSignature("@HOST");
      w->WriteInteger(-5);
      w->WriteInteger(300);
      w->WriteInteger(100000);
      w->WriteString("ascii");
      w->WriteWideString(u"широкая строка");
      w->WriteFloat(2.5);
      w->WriteSingle(0.25f);
      w->WriteBoolean(true);
      w->WriteListBegin();
      w->WriteIdent(u"Item");
      w->WriteListEnd();
      w->WriteCollection(&out);
      w->FlushBuffer();
    }
    // Everything went through the host's stream: nothing is stored in the clear.
    const std::string sign = "@HOST";
    EXPECT_EQ(std::search(s.bytes.begin(), s.bytes.end(), sign.begin(), sign.end()), s.bytes.end());
    s.SetPosition(0);
    Shelf in;
    std::unique_ptr<TCfgReader> r(TCfgReaderCreate(&s, buf));
    r->ReadSignature("@HOST");
    EXPECT_EQ(r->ReadInteger(), -5);
    EXPECT_EQ(r->ReadInteger(), 300);
    EXPECT_EQ(r->ReadInteger(), 100000);
    EXPECT_EQ(r->ReadString(), "ascii");
    EXPECT_EQ(r->ReadWideString(), u"широкая строка");
    EXPECT_EQ(r->ReadFloat(), 2.5);
    EXPECT_EQ(r->ReadSingle(), 0.25f);
    EXPECT_TRUE(r->ReadBoolean());
    r->ReadListBegin();
    EXPECT_EQ(r->ReadIdent(), u"Item");
    r->ReadListEnd();
    EXPECT_EQ(r->ReadValue(), vaCollection);  // the reader leaves the tag to its caller
    r->ReadCollection(&in);
    EXPECT_EQ(in.Count(), 7);
    EXPECT_EQ(in.clears, 1);
    EXPECT_EQ(in.updates, 1);
    EXPECT_EQ(in.FUpdateCount, 0);
    // Past the end the library's error reaches the host by its type.
    EXPECT_THROW(r->ReadInteger(), vexal::ReadError);
  }
}

TEST(HostStream, AWrongSignatureIsAnErrorOfTheHostsOwnStream) {
  ScrambledStream s;
  {
    std::unique_ptr<TCfgWriter> w(TCfgWriterCreate(&s, 0));
    w->WriteSignature("@ONE");
    w->FlushBuffer();
  }
  s.SetPosition(0);
  std::unique_ptr<TCfgReader> r(TCfgReaderCreate(&s, 64));
  EXPECT_THROW(r->ReadSignature("@TWO"), vexal::Error);
  EXPECT_THROW(TCfgReaderCreate(&s, -1), vexal::RangeError);
}

// A configuration of the host's own, stored the way the library stores its own.
class HostConfig : public TConfig {
 public:
  HostConfig() : TConfig("@HOSTCFG") {}
  void InitDefault() override {
    Name = u"стенд";
    Shelves.Clear();
    Shelves.Add();
  }
  void WriteData() override {
    Writer->WriteSignature(Signature);
    Writer->WriteWideString(Name);
    Writer->WriteCollection(&Shelves);
  }
  void ReadData() override {
    Reader->ReadSignature(Signature);
    Name = Reader->ReadWideString();
    Reader->CheckValue(vaCollection);
    Reader->ReadCollection(&Shelves);
  }
  std::u16string Name;
  Shelf Shelves;
};

TEST(HostConfig, SavesAndLoadsThroughTheLibrarysFiles) {
  vexal::test::TempDir dir;
  const std::u16string file = dir.file("host.cfg");
  HostConfig a;
  a.InitDefault();
  a.Name = u"испытание 7";
  a.Shelves.Add();
  a.Shelves.Add();
  a.SaveToFile(file);

  auto b = std::make_unique<HostConfig>();
  b->LoadFromFile(file);
  EXPECT_EQ(b->Name, u"испытание 7");
  EXPECT_EQ(b->Shelves.Count(), 3);
  EXPECT_EQ(b->Reader, nullptr);
  std::unique_ptr<TObject> as_object(b.release());  // released through TObject's destructor

  EXPECT_THROW(a.LoadFromFile(dir.file("missing.cfg")), vexal::Error);
  std::unique_ptr<TConfig> plain(TConfigCreate("@PLAIN"));
  EXPECT_THROW(plain->InitDefault(), vexal::AbstractError);
}

}  // namespace
