// The recording header block: layout, texts and the busy flag.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "platform/file_handle.h"
#include "platform/fs.h"
#include "support/recording_sink.h"
#include "support/temp_dir.h"
#include "vexal/vexal.h"

namespace {

using vexal::platform::FileHandle;
using vexal::platform::OpenMode;
using Bytes = std::vector<uint8_t>;

uint32_t host_handle(const FileHandle& f) { return uint32_t(f.get()); }

Bytes block_bytes(const THeadel& h, size_t n) { return Bytes(h.fHead, h.fHead + n); }

void* malloc_copy(const void* p, size_t n) {
  void* b = std::malloc(n);
  std::memcpy(b, p, n);
  return b;
}

Bytes counting_bytes(size_t n) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t(i);
  return b;
}

TEST(HeadelCreate, DefaultHeaderIsWrittenAsItsTwentyFourBytes) {
  vexal::test::TempDir dir;
  std::unique_ptr<THeadel> h(THeadelCreateDefault());
  EXPECT_EQ(h->fSize, 24u);
  EXPECT_EQ(h->Cur, 0u);
  EXPECT_TRUE(h->CanDestroy());
  {
    FileHandle f(dir.file("h.bld"), OpenMode::WriteReplace);
    uint32_t F = host_handle(f);
    h->HWriteFile(F);
  }
  const Bytes want = {'R', 'e', 'c', 'B', 'l', 'd', 24, 0, 0,    0,    0x9A, 0x02,
                      0,   0,   0,   0,   0,   0,   0,  0, 0x59, 0x40, 0,    0};
  EXPECT_EQ(vexal::platform::read_file(dir.file("h.bld")), want);
  // The cursor stands at the start: the default header peeks back in header order.
  char c[6];
  for (char& x : c) h->PeekChar(x);
  uint32_t length;
  uint16_t ident;
  EXPECT_EQ(std::string(c, 6), "RecBld");
  EXPECT_EQ(h->PeekLongWord(length), 10);
  EXPECT_EQ(h->PeekWord(ident), 12);
  EXPECT_EQ(length, 24u);
  EXPECT_EQ(ident, 666);
}

TEST(HeadelPoke, StoresLittleEndianEncodingsAndReturnsTheCursor) {
  std::unique_ptr<THeadel> h(THeadelCreate(20));
  EXPECT_EQ(h->PokeString("Rotor"), 6);
  EXPECT_EQ(h->PokeWord(7), 8);
  EXPECT_EQ(h->PokeLongWord(0x01020304u), 12);
  EXPECT_EQ(h->PokeSingle(1.0f), 16);
  EXPECT_EQ(h->PokeByte(0xFE), 17);
  EXPECT_EQ(h->PokeChar('z'), 18);
  EXPECT_EQ(h->PokeDouble(-2.0), 26);
  const Bytes want = {5, 'R',  'o',  't',  'o', 'r', 7, 0, 4, 3, 2, 1, 0,
                      0, 0x80, 0x3F, 0xFE, 'z', 0,   0, 0, 0, 0, 0, 0, 0xC0};
  EXPECT_EQ(block_bytes(*h, 26), want);
  EXPECT_EQ(h->CurPointer, h->fHead + 26);
}

TEST(HeadelPeek, ReadsBackWhatWasPokedFromAHandedOverBlock) {
  std::unique_ptr<THeadel> w(THeadelCreate(64));
  w->PokeChar('R');
  w->PokeLongWord(4000000000u);
  w->PokeWord(3);
  w->PokeWord(17);
  w->PokeByte(2);
  w->PokeString("\xCA\xE0\xED\xE0\xEB 1");  // "Канал 1" in code page 1251
  w->PokeString("");
  w->PokeDouble(0.1);
  const uint32_t end = w->Cur;

  std::unique_ptr<THeadel> r(THeadelCreate(64));
  r->SetHead(malloc_copy(w->fHead, end));
  EXPECT_EQ(r->Cur, 0u);
  EXPECT_EQ(r->fSize, 64u);
  char c;
  uint32_t lw;
  uint16_t count, chan;
  uint8_t b;
  std::string name, empty = "x";
  double d;
  r->PeekChar(c);
  r->PeekLongWord(lw);
  r->PeekWord(count);
  r->PeekWord(chan);
  r->PeekByte(b);
  r->PeekString(name);
  r->PeekString(empty);
  EXPECT_EQ(r->PeekDouble(d), int32_t(end));
  EXPECT_EQ(c, 'R');
  EXPECT_EQ(lw, 4000000000u);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(chan, 17);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(name, "\xCA\xE0\xED\xE0\xEB 1");
  EXPECT_EQ(empty, "");
  EXPECT_EQ(d, 0.1);

  std::unique_ptr<THeadel> fresh(THeadelCreate(8));
  EXPECT_EQ(fresh->PeekDouble(d), 8);
}

TEST(HeadelBusyFlag, EachOperationEndsWithItsOwnRule) {
  std::unique_ptr<THeadel> h(THeadelCreate(64));
  uint8_t b;
  uint16_t w;
  uint32_t lw;
  double d;
  char c;
  std::string s;
  struct Case {
    const char* op;
    std::function<void()> run;
    bool keeps;  // puts back the flag it found instead of raising it
  } cases[] = {
      {"PokeByte", [&] { h->PokeByte(1); }, true},
      {"PokeChar", [&] { h->PokeChar('a'); }, true},
      {"PokeWord", [&] { h->PokeWord(1); }, true},
      {"PokeSingle", [&] { h->PokeSingle(1); }, true},
      {"PokeDouble", [&] { h->PokeDouble(1); }, true},
      {"PokeLongWord", [&] { h->PokeLongWord(1); }, false},
      {"PokeString", [&] { h->PokeString("ab"); }, false},
      {"PeekByte", [&] { h->PeekByte(b); }, false},
      {"PeekChar", [&] { h->PeekChar(c); }, false},
      {"PeekWord", [&] { h->PeekWord(w); }, false},
      {"PeekLongWord", [&] { h->PeekLongWord(lw); }, false},
      {"PeekDouble", [&] { h->PeekDouble(d); }, false},
      {"PeekString", [&] { h->PeekString(s); }, false},
  };
  for (auto& k : cases) {
    h->Cur = 0;
    h->fKill = false;
    k.run();
    EXPECT_EQ(h->fKill, !k.keeps) << k.op;
    h->Cur = 0;
    h->fKill = true;
    k.run();
    EXPECT_TRUE(h->fKill) << k.op;
  }
}

TEST(HeadelBounds, ValuesBeyondTheBlockRaiseAndLeaveTheObjectFree) {
  std::unique_ptr<THeadel> h(THeadelCreate(0));  // 100 bytes
  for (int i = 0; i < 12; ++i) h->PokeDouble(1.0);
  EXPECT_EQ(h->PokeLongWord(5), 100);
  uint8_t b = 9;
  EXPECT_THROW(h->PokeByte(1), vexal::RangeError);
  EXPECT_THROW(h->PeekByte(b), vexal::RangeError);
  EXPECT_EQ(h->Cur, 100u);
  EXPECT_EQ(b, 9);
  EXPECT_TRUE(h->CanDestroy());

  // A string whose characters would run past the end is not read at all.
  h->Cur = 98;
  h->fHead[98] = 5;
  std::string s = "kept";
  EXPECT_THROW(h->PeekString(s), vexal::RangeError);
  EXPECT_EQ(s, "kept");
  EXPECT_EQ(h->Cur, 98u);

  h->Cur = 0;
  EXPECT_THROW(h->PokeString(std::string(256, 'x')), vexal::RangeError);
  EXPECT_TRUE(h->CanDestroy());
  EXPECT_EQ(h->PokeString(std::string(99, 'x')), 100);

  // A handed-over block is as large as its allocation, which the allocator may round up.
  h->SetHead(std::calloc(24, 1));
  ASSERT_GE(h->fCapacity, 24u);
  ASSERT_LT(h->fCapacity, 24u + 64u);
  double d;
  for (uint32_t i = 0; i < h->fCapacity / 8; ++i) h->PeekDouble(d);
  EXPECT_THROW(h->PeekDouble(d), vexal::RangeError);
  EXPECT_TRUE(h->CanDestroy());

  EXPECT_THROW(THeadelCreate(0xFFFFFFF0u), vexal::IntOverflow);
}

// A text is as long as its length byte can say, even where the block would hold more.
TEST(HeadelBounds, TextsLongerThanTheirLengthByteRaise) {
  std::unique_ptr<THeadel> h(THeadelCreate(1024));
  EXPECT_THROW(h->PokeString(std::string(256, 'x')), vexal::RangeError);
  EXPECT_EQ(h->Cur, 0u);
  EXPECT_TRUE(h->CanDestroy());
  EXPECT_EQ(h->PokeString(std::string(255, 'y')), 256);
  h->Cur = 0;
  std::string back;
  h->PeekString(back);
  EXPECT_EQ(back, std::string(255, 'y'));
}

TEST(HeadelSetHead, TakesOverTheBlockAndIgnoresNull) {
  std::unique_ptr<THeadel> h(THeadelCreate(10));
  h->PokeWord(1);
  uint8_t* own = h->fHead;
  h->SetHead(nullptr);
  EXPECT_EQ(h->fHead, own);
  EXPECT_EQ(h->Cur, 2u);
  h->SetHead(own);  // its own block again: kept, cursor back to 0
  EXPECT_EQ(h->fHead, own);
  EXPECT_EQ(h->Cur, 0u);
  void* other = std::malloc(40);
  h->SetHead(other);
  EXPECT_EQ(h->fHead, other);
  EXPECT_EQ(h->CurPointer, other);
  EXPECT_EQ(h->fSize, 10u);
}

TEST(HeadelFiles, ReadFileFillsTheHeaderSizeAtTheFilePosition) {
  vexal::test::TempDir dir;
  ASSERT_TRUE(vexal::platform::write_file(dir.file("f"), counting_bytes(30)));
  std::unique_ptr<THeadel> h(THeadelCreate(10));
  h->PokeWord(0xFFFF);
  FileHandle f(dir.file("f"), OpenMode::ReadExisting);
  ASSERT_TRUE(vexal::platform::seek_file(f.get(), 4));
  uint32_t F = host_handle(f);
  h->ReadFile(F);
  EXPECT_EQ(block_bytes(*h, 11), (Bytes{4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 0}));
  EXPECT_EQ(h->Cur, 2u);
  // Only 16 bytes are left: a short read keeps the rest of the block.
  h->fHead[9] = 0xAA;
  ASSERT_TRUE(vexal::platform::seek_file(f.get(), 24));
  h->ReadFile(F);
  EXPECT_EQ(block_bytes(*h, 10), (Bytes{24, 25, 26, 27, 28, 29, 10, 11, 12, 0xAA}));
  EXPECT_TRUE(h->CanDestroy());

  // A header size beyond a handed-over block is refused.
  std::unique_ptr<THeadel> big(THeadelCreate(40));
  big->SetHead(std::malloc(24));
  EXPECT_THROW(big->ReadFile(F), vexal::RangeError);
  EXPECT_THROW(big->HWriteFile(F), vexal::RangeError);
  EXPECT_TRUE(big->CanDestroy());
}

TEST(CheckHead, LooksAtTheFirstSixBytesOnly) {
  struct Case {
    const char* bytes;
    bool want;
  } cases[] = {
      {"RecBld", true},   {"RecBld\xFF\x01garbage", true}, {"RecBle", false}, {"recbld", false},
      {"\0ecBld", false},
  };
  for (auto c : cases) EXPECT_EQ(CheckHead(c.bytes), c.want) << c.bytes;
  EXPECT_FALSE(CheckHead(nullptr));
}

TEST(FileMapping, LoadsTheWholeFileAndCreatesAMissingOne) {
  vexal::test::TempDir dir;
  uint32_t size = 77;
  EXPECT_EQ(FileMapping(dir.file("new.bld"), size), nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_TRUE(vexal::platform::file_exists(dir.file("new.bld")));

  ASSERT_TRUE(vexal::platform::write_file(dir.file("a"), counting_bytes(100)));
  void* p = FileMapping(dir.file("a"), size);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(size, 100u);
  EXPECT_EQ(Bytes(static_cast<uint8_t*>(p), static_cast<uint8_t*>(p) + size), counting_bytes(100));
  std::free(p);

  size = 5;
  EXPECT_EQ(FileMapping(dir.file("no/such/dir"), size), nullptr);
  EXPECT_EQ(size, 5u);
  // A directory is not a missing file: it is refused.
  EXPECT_THROW(FileMapping(vexal::platform::host_path(dir.path()), size), vexal::FileOpenError);
}

TEST(AddFileMapping, AppendsTheFileFromItsOffset) {
  vexal::test::TempDir dir;
  ASSERT_TRUE(vexal::platform::write_file(dir.file("a"), counting_bytes(100)));
  void* p = std::malloc(10);
  std::memset(p, 0xEE, 10);
  uint32_t size = 10;
  AddFileMapping(dir.file("a"), p, size, 24);
  ASSERT_EQ(size, 86u);
  auto* b = static_cast<uint8_t*>(p);
  EXPECT_EQ(Bytes(b, b + 10), Bytes(10, 0xEE));
  Bytes tail(b + 10, b + 86), want = counting_bytes(100);
  EXPECT_EQ(tail, Bytes(want.begin() + 24, want.end()));

  EXPECT_THROW(AddFileMapping(dir.file("a"), p, size, 101), vexal::IntOverflow);
  EXPECT_EQ(size, 86u);
  void* before = p;
  AddFileMapping(dir.file("no/such/dir"), p, size, 0);
  EXPECT_EQ(p, before);
  EXPECT_EQ(size, 86u);
  std::free(p);
}

TEST(HeadelDestroy, WaitsForARunningOperationBeepingMeanwhile) {
  vexal::test::RecordingSink sink;
  auto* h = THeadelCreate(4);
  h->fKill = false;  // as while another thread is inside an operation
  std::thread other([h] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::atomic_ref<bool>(h->fKill).store(true, std::memory_order_release);
  });
  delete h;
  other.join();
  ASSERT_FALSE(sink.beeps.empty());
  EXPECT_EQ(sink.beeps.front(), 0u);

  size_t beeps = sink.beeps.size();
  delete THeadelCreate(4);
  EXPECT_EQ(sink.beeps.size(), beeps);
}

}  // namespace
