// Loading and saving a configuration object through its stream.
#include <algorithm>
#include <filesystem>
#include <memory>

#include "config/cfg_io.h"
#include "platform/fs.h"
#include "vexal/errors.h"

TConfig::~TConfig() = default;
void TConfig::InitDefault() { throw vexal::AbstractError(); }
void TConfig::WriteData() { throw vexal::AbstractError(); }
void TConfig::ReadData() { throw vexal::AbstractError(); }

VEXAL_API(TConfig*) TConfigCreate(const std::string& Sign) { return new TConfig(Sign); }

VEXAL_API(void) TConfigLoadFromFile(TConfig* self, const std::u16string& FileName) {
  TFileStream file(FileName, fmOpenRead);
  self->FileLength = vexal::cfg::position32(file.Size());
  // A configuration is a few kilobytes; the buffer is not sized by whatever file was named,
  // so that a large file of another kind fails at its signature without being read whole.
  constexpr int32_t kBuffer = 64 * 1024;
  std::unique_ptr<TCfgReader> reader(new TCfgReader(&file, std::min(self->FileLength, kBuffer)));
  self->Reader = reader.get();
  struct Release {
    TConfig* c;
    ~Release() { c->Reader = nullptr; }
  } release{self};
  self->ReadData();
}

VEXAL_API(void) TConfigSaveToFile(TConfig* self, const std::u16string& FileName) {
  // The whole image is made in memory first and saved in one piece: a failure while writing
  // the values, or while storing them, leaves the old file as it was.
  TMemoryStream image;
  {
    std::unique_ptr<TCfgWriter> writer(new TCfgWriter(&image, 4096));
    self->Writer = writer.get();
    struct Release {
      TConfig* c;
      ~Release() { c->Writer = nullptr; }
    } release{self};
    self->WriteData();
    writer->FlushBuffer();
  }
  vexal::platform::write_file_or_raise(FileName, image.Bytes());
}
