// The configuration stream: a bare signature followed by self-describing values (a one-byte
// tag and its payload), little-endian, unaligned. TCfgWriter writes it, TCfgReader reads it,
// TConfig ties a configuration object to a file.
//
// Errors: reading past the end of the stream, or a length field longer than what remains,
// raises vexal::ReadError "ошчтфайла"; a wrong signature raises vexal::ReadError "Invalid
// image" (also for values nested deeper than kCfgMaxNesting); a position of 2^31 or more
// raises vexal::RangeError; a file that cannot be opened or created raises
// vexal::FileOpenError; a failed write to the stream raises vexal::InOutError. A tag of
// another kind than an operation expects is not reported: the operation does what its
// comment says.
#pragma once
#include <cstdint>
#include <string>

#include "vexal/byte_stream.h"
#include "vexal/core.h"
#include "vexal/export.h"

enum TValueType : uint8_t {
  vaNull = 0,
  vaList = 1,
  vaInt8 = 2,
  vaInt16 = 3,
  vaInt32 = 4,
  vaExtended = 5,
  vaString = 6,
  vaIdent = 7,
  vaFalse = 8,
  vaTrue = 9,
  vaBinary = 10,
  vaSet = 11,
  vaLString = 12,
  vaNil = 13,
  vaCollection = 14,
  vaSingle = 15,
  vaCurrency = 16,
  vaDate = 17,
  vaWString = 18,
};

// Lists and collections nested deeper than this are refused rather than followed.
inline constexpr int32_t kCfgMaxNesting = 1024;

class TCfgFiler;
class TCfgWriter;
class TCfgReader;
class TConfig;

// The item list that WriteCollection and ReadCollection exchange; the stream stores one empty
// item per entry, so only the count travels. Descendants may hook the operations.
class VEXAL_CLASS TCollection : public TObject {
 public:
  virtual int32_t Count() const { return FCount; }
  virtual void Clear() { FCount = 0; }
  virtual void Add() { ++FCount; }
  virtual void BeginUpdate() { ++FUpdateCount; }
  virtual void EndUpdate() { --FUpdateCount; }

  int32_t FCount = 0;
  int32_t FUpdateCount = 0;
};

// Callback of WriteBinary: writes the binary payload into Stream. An empty Code writes nothing.
struct TStreamProc {
  void (*Code)(void* Data, TStream* Stream);
  void* Data;
};

// The reader's error callback: (Data, Reader, Message, Handled). An empty Code is no callback.
struct TCfgReaderError {
  void (*Code)(void* Data, TCfgReader* Reader, const std::string& Message, bool& Handled);
  void* Data;
};

// Constructors. Stream is not owned and must outlive the filer; BufSize below 0 raises
// vexal::RangeError. The caller owns the result (release with delete).
VEXAL_API(TCfgFiler*) TCfgFilerCreate(TStream* Stream, int32_t BufSize);
VEXAL_API(TCfgWriter*) TCfgWriterCreate(TStream* Stream, int32_t BufSize);
VEXAL_API(TCfgReader*) TCfgReaderCreate(TStream* Stream, int32_t BufSize);
VEXAL_API(TConfig*) TConfigCreate(const std::string& Sign);

// Writer. Every operation writes at the logical position and advances it.
VEXAL_API(void) TCfgWriterFlushBuffer(TCfgWriter* self);
VEXAL_API(int32_t) TCfgWriterGetPosition(TCfgWriter* self);
VEXAL_API(void) TCfgWriterSetPosition(TCfgWriter* self, int32_t Value);
VEXAL_API(void) TCfgWriterWrite(TCfgWriter* self, const void* Buf, int32_t Count);
VEXAL_API(void) TCfgWriterWriteBinary(TCfgWriter* self, TStreamProc WriteData);
VEXAL_API(void) TCfgWriterWriteBoolean(TCfgWriter* self, bool Value);
VEXAL_API(void) TCfgWriterWriteBuffer(TCfgWriter* self);
VEXAL_API(void) TCfgWriterWriteChar(TCfgWriter* self, char Value);
VEXAL_API(void) TCfgWriterWriteCollection(TCfgWriter* self, TCollection* Collection);
// Currency: the amount times 10,000.
VEXAL_API(void) TCfgWriterWriteCurrency(TCfgWriter* self, int64_t Value);
VEXAL_API(void) TCfgWriterWriteDate(TCfgWriter* self, double Value);
VEXAL_API(void) TCfgWriterWriteFloat(TCfgWriter* self, double Value);
VEXAL_API(void) TCfgWriterWriteIdent(TCfgWriter* self, const std::u16string& Ident);
VEXAL_API(void) TCfgWriterWriteInteger(TCfgWriter* self, int32_t Value);
VEXAL_API(void) TCfgWriterWriteListBegin(TCfgWriter* self);
VEXAL_API(void) TCfgWriterWriteListEnd(TCfgWriter* self);
VEXAL_API(void) TCfgWriterWriteSignature(TCfgWriter* self, const std::string& Signature);
VEXAL_API(void) TCfgWriterWriteSingle(TCfgWriter* self, float Value);
VEXAL_API(void) TCfgWriterWriteStr(TCfgWriter* self, const std::string& Value);
VEXAL_API(void) TCfgWriterWriteString(TCfgWriter* self, const std::string& Value);
VEXAL_API(void) TCfgWriterWriteValue(TCfgWriter* self, TValueType Value);
VEXAL_API(void) TCfgWriterWriteWideString(TCfgWriter* self, const std::u16string& Value);

// Reader. Every operation reads at the logical position and advances it.
VEXAL_API(void) TCfgReaderCheckValue(TCfgReader* self, TValueType Value);
VEXAL_API(void) TCfgReaderCopyValue(TCfgReader* self, TCfgWriter* Writer);
VEXAL_API(bool) TCfgReaderEndOfList(TCfgReader* self);
VEXAL_API(bool) TCfgReaderErr(TCfgReader* self, const std::string& Message);
VEXAL_API(void) TCfgReaderFlushBuffer(TCfgReader* self);
VEXAL_API(int32_t) TCfgReaderGetPosition(TCfgReader* self);
VEXAL_API(TValueType) TCfgReaderNextValue(TCfgReader* self);
VEXAL_API(void) TCfgReaderRead(TCfgReader* self, void* Buf, int32_t Count);
VEXAL_API(bool) TCfgReaderReadBoolean(TCfgReader* self);
VEXAL_API(void) TCfgReaderReadBuffer(TCfgReader* self);
VEXAL_API(char) TCfgReaderReadChar(TCfgReader* self);
VEXAL_API(void) TCfgReaderReadCollection(TCfgReader* self, TCollection* Collection);
VEXAL_API(int64_t) TCfgReaderReadCurrency(TCfgReader* self);
VEXAL_API(double) TCfgReaderReadDate(TCfgReader* self);
// An extended value outside the range of Double raises vexal::Overflow; an encoding the
// x87 unit does not accept (unnormal, pseudo-infinity, pseudo-NaN) raises vexal::InvalidOp.
VEXAL_API(double) TCfgReaderReadFloat(TCfgReader* self);
// Result is the function's result: left unchanged for a tag other than vaIdent, vaFalse,
// vaTrue and vaNil.
VEXAL_API(void) TCfgReaderReadIdent(TCfgReader* self, std::u16string& Result);
// 0 for a tag other than vaInt8, vaInt16, vaInt32 (only the tag is consumed).
VEXAL_API(int32_t) TCfgReaderReadInteger(TCfgReader* self);
VEXAL_API(void) TCfgReaderReadListBegin(TCfgReader* self);
VEXAL_API(void) TCfgReaderReadListEnd(TCfgReader* self);
VEXAL_API(void) TCfgReaderReadSignature(TCfgReader* self, const std::string& Signature);
VEXAL_API(float) TCfgReaderReadSingle(TCfgReader* self);
VEXAL_API(std::string) TCfgReaderReadStr(TCfgReader* self);
VEXAL_API(std::string) TCfgReaderReadString(TCfgReader* self);
VEXAL_API(TValueType) TCfgReaderReadValue(TCfgReader* self);
VEXAL_API(std::u16string) TCfgReaderReadWideString(TCfgReader* self);
VEXAL_API(uint16_t) TCfgReaderReadWord(TCfgReader* self);
VEXAL_API(void) TCfgReaderSetPosition(TCfgReader* self, int32_t Value);
VEXAL_API(void) TCfgReaderSkipValue(TCfgReader* self);

// The configuration base. Both raise what the reader, writer or file raised; LoadFromFile
// raises vexal::RangeError for a file of 2 GiB or more. SaveToFile writes beside the file and
// replaces it only when everything was written, so a failed save leaves the old file intact.
VEXAL_API(void) TConfigLoadFromFile(TConfig* self, const std::u16string& FileName);
VEXAL_API(void) TConfigSaveToFile(TConfig* self, const std::u16string& FileName);

// Raises vexal::ReadError with Message (UTF-8 in what()).
VEXAL_API(void) ReadError(const std::u16string& Message);
// The value-error hook of the readers: does nothing.
VEXAL_API(void) ValueError();

// Common base of reader and writer: the stream and the buffer.
class VEXAL_CLASS TCfgFiler : public TObject {
 public:
  TStream* FStream;  // not owned
  uint8_t* FBuffer;  // owned, FBufSize bytes
  int32_t FBufSize;
  int32_t FBufPos;  // next byte to read or write in the buffer
  int32_t FBufEnd;  // reader: valid bytes in the buffer

  TCfgFiler(TStream* Stream, int32_t BufSize);
  ~TCfgFiler() override;
  TCfgFiler(const TCfgFiler&) = delete;
  TCfgFiler& operator=(const TCfgFiler&) = delete;
  // No body here: raises vexal::AbstractError on a plain filer.
  virtual void FlushBuffer();
};

class VEXAL_CLASS TCfgWriter : public TCfgFiler {
 public:
  TCfgWriter(TStream* Stream, int32_t BufSize) : TCfgFiler(Stream, BufSize) {}
  // Flushes the buffer; a write error is lost here, so call FlushBuffer first to see it.
  ~TCfgWriter() override;
  void FlushBuffer() override;

  int32_t Position() { return TCfgWriterGetPosition(this); }
  int32_t GetPosition() { return TCfgWriterGetPosition(this); }
  void SetPosition(int32_t Value) { TCfgWriterSetPosition(this, Value); }
  void Write(const void* Buf, int32_t Count) { TCfgWriterWrite(this, Buf, Count); }
  void WriteBinary(TStreamProc WriteData) { TCfgWriterWriteBinary(this, WriteData); }
  void WriteBoolean(bool Value) { TCfgWriterWriteBoolean(this, Value); }
  void WriteBuffer() { TCfgWriterWriteBuffer(this); }
  void WriteChar(char Value) { TCfgWriterWriteChar(this, Value); }
  void WriteCollection(TCollection* Collection) { TCfgWriterWriteCollection(this, Collection); }
  void WriteCurrency(int64_t Value) { TCfgWriterWriteCurrency(this, Value); }
  void WriteDate(double Value) { TCfgWriterWriteDate(this, Value); }
  void WriteFloat(double Value) { TCfgWriterWriteFloat(this, Value); }
  void WriteIdent(const std::u16string& Ident) { TCfgWriterWriteIdent(this, Ident); }
  void WriteInteger(int32_t Value) { TCfgWriterWriteInteger(this, Value); }
  void WriteListBegin() { TCfgWriterWriteListBegin(this); }
  void WriteListEnd() { TCfgWriterWriteListEnd(this); }
  void WriteSignature(const std::string& Signature) { TCfgWriterWriteSignature(this, Signature); }
  void WriteSingle(float Value) { TCfgWriterWriteSingle(this, Value); }
  void WriteStr(const std::string& Value) { TCfgWriterWriteStr(this, Value); }
  void WriteString(const std::string& Value) { TCfgWriterWriteString(this, Value); }
  void WriteValue(TValueType Value) { TCfgWriterWriteValue(this, Value); }
  void WriteWideString(const std::u16string& Value) { TCfgWriterWriteWideString(this, Value); }
};

class VEXAL_CLASS TCfgReader : public TCfgFiler {
 public:
  TCfgReaderError FOnError;

  TCfgReader(TStream* Stream, int32_t BufSize) : TCfgFiler(Stream, BufSize), FOnError{nullptr, nullptr} {}
  // Moves the stream back to the logical position.
  ~TCfgReader() override;
  void FlushBuffer() override;

  TCfgReaderError& OnError() { return FOnError; }
  int32_t Position() { return TCfgReaderGetPosition(this); }
  void CheckValue(TValueType Value) { TCfgReaderCheckValue(this, Value); }
  void CopyValue(TCfgWriter* Writer) { TCfgReaderCopyValue(this, Writer); }
  bool EndOfList() { return TCfgReaderEndOfList(this); }
  bool Error(const std::string& Message) { return TCfgReaderErr(this, Message); }
  int32_t GetPosition() { return TCfgReaderGetPosition(this); }
  TValueType NextValue() { return TCfgReaderNextValue(this); }
  void Read(void* Buf, int32_t Count) { TCfgReaderRead(this, Buf, Count); }
  bool ReadBoolean() { return TCfgReaderReadBoolean(this); }
  void ReadBuffer() { TCfgReaderReadBuffer(this); }
  char ReadChar() { return TCfgReaderReadChar(this); }
  void ReadCollection(TCollection* Collection) { TCfgReaderReadCollection(this, Collection); }
  int64_t ReadCurrency() { return TCfgReaderReadCurrency(this); }
  double ReadDate() { return TCfgReaderReadDate(this); }
  double ReadFloat() { return TCfgReaderReadFloat(this); }
  void ReadIdent(std::u16string& Result) { TCfgReaderReadIdent(this, Result); }
  std::u16string ReadIdent() {
    std::u16string r;
    TCfgReaderReadIdent(this, r);
    return r;
  }
  int32_t ReadInteger() { return TCfgReaderReadInteger(this); }
  void ReadListBegin() { TCfgReaderReadListBegin(this); }
  void ReadListEnd() { TCfgReaderReadListEnd(this); }
  void ReadSignature(const std::string& Signature) { TCfgReaderReadSignature(this, Signature); }
  float ReadSingle() { return TCfgReaderReadSingle(this); }
  std::string ReadStr() { return TCfgReaderReadStr(this); }
  std::string ReadString() { return TCfgReaderReadString(this); }
  TValueType ReadValue() { return TCfgReaderReadValue(this); }
  std::u16string ReadWideString() { return TCfgReaderReadWideString(this); }
  uint16_t ReadWord() { return TCfgReaderReadWord(this); }
  void SetPosition(int32_t Value) { TCfgReaderSetPosition(this, Value); }
  void SkipValue() { TCfgReaderSkipValue(this); }
};

// Base of every configuration object. Descendants supply InitDefault, WriteData and ReadData;
// on a plain TConfig they raise vexal::AbstractError.
class VEXAL_CLASS TConfig : public TObject {
 public:
  std::string Signature;  // 8-bit text written first and expected on reading
  int32_t FileLength;     // size of the file being loaded
  TCfgWriter* Writer;     // live only while SaveToFile runs
  TCfgReader* Reader;     // live only while LoadFromFile runs

  explicit TConfig(const std::string& Sign)
      : Signature(Sign), FileLength(0), Writer(nullptr), Reader(nullptr) {}
  ~TConfig() override;
  TConfig(const TConfig&) = delete;
  TConfig& operator=(const TConfig&) = delete;

  virtual void InitDefault();
  virtual void WriteData();
  virtual void ReadData();

  void LoadFromFile(const std::u16string& FileName) { TConfigLoadFromFile(this, FileName); }
  void SaveToFile(const std::u16string& FileName) { TConfigSaveToFile(this, FileName); }
};
