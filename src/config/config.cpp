#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

#include "config/cfg_io.h"
#include "platform/fs.h"
#include "platform/text.h"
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

namespace {

// The new content goes to a file beside the old one, which is replaced only once every byte
// has been written: a failed save leaves the old file as it was.
std::u16string temp_name(const std::u16string& FileName) { return FileName + u".~sav"; }

void remove_quietly(const std::u16string& name) {
  std::error_code ec;
  std::filesystem::remove(vexal::platform::native_path(name), ec);
}

}  // namespace

VEXAL_API(void) TConfigSaveToFile(TConfig* self, const std::u16string& FileName) {
  namespace fs = std::filesystem;
  fs::path target = vexal::platform::native_path(FileName);
  std::error_code ec;
  bool replacing = fs::exists(target, ec);
  // A file that could not be rewritten in place is not replaced either.
  if (replacing) TFileStream(FileName, fmOpenWrite).Close();

  std::u16string tmp = temp_name(FileName);
  auto file = std::make_unique<TFileStream>(tmp, fmCreate);
  try {
    std::unique_ptr<TCfgWriter> writer(new TCfgWriter(file.get(), 4096));
    self->Writer = writer.get();
    struct Release {
      TConfig* c;
      ~Release() { c->Writer = nullptr; }
    } release{self};
    self->WriteData();
    writer->FlushBuffer();
    writer.reset();
    if (!file->Close()) throw vexal::InOutError("Stream write error");
    file.reset();
    if (replacing) {
      auto perms = fs::status(target, ec).permissions();
      if (!ec) fs::permissions(vexal::platform::native_path(tmp), perms, ec);
    }
    fs::rename(vexal::platform::native_path(tmp), target, ec);
    if (ec) throw vexal::InOutError("Cannot replace file \"" + vexal::platform::to_utf8(FileName) + "\"");
  } catch (...) {
    file.reset();
    remove_quietly(tmp);
    throw;
  }
}
