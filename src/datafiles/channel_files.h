// What the data-file formats share: channel names as file names, the raw blocks handed to
// callers, sequential readers of a channel's raw bytes, and host variants as numbers.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_stream.h"
#include "vexal/tolm.h"

namespace vexal::datafiles {

// A channel name may only name a file inside its recording's directory: no separator
// ('/', '\\', ':'), no NUL, not "." or "..".
bool plain_file_name(std::u16string_view name);
// dir + name + ext; vexal::InOutError when the name is not a plain file name.
std::u16string channel_file(std::u16string_view dir, std::u16string_view name, std::u16string_view ext);
// Raises vexal::InOutError, before anything is written, for a channel name that would not
// name the same two files on every system: empty, not plain, a Windows device name (NUL,
// CON, AUX, PRN, COM1-9, LPT1-9, with any extension, in any case), a character Windows
// forbids in file names, a final point or blank, or a section of the descriptor's own
// ("TOLM", "audio", in any case).
void check_new_channel_name(std::u16string_view name);
// Raises vexal::InOutError for a host's channel name that code page 1251 cannot hold.
void check_cp1251_name(std::u16string_view name);

// An uninitialised block of n bytes for TTwoPChar; released with delete[].
char16_t* new_block(size_t n);

// The raw bytes of one channel, read front to back; bytes the file does not hold read as 0.
class RawReader {
 public:
  // The bytes [start, start + size) of an open stream (not owned).
  RawReader(platform::FileStream* f, uint64_t start, uint64_t size);
  // A whole file of its own.
  RawReader(std::unique_ptr<platform::FileStream> f);

  uint64_t size() const { return size_; }
  // The next n bytes (n must not pass the end of the channel).
  void read(void* dst, size_t n);
  // The whole channel into a block for TTwoPChar.
  char16_t* read_block();

 private:
  std::unique_ptr<platform::FileStream> owned_;
  platform::FileStream* f_;
  uint64_t pos_, end_, size_;
};

int32_t var_to_int32(const TVarNumber& v);
double var_to_double(const TVarNumber& v);

}  // namespace vexal::datafiles

class TUSMLFile;
class TTOLMFile;

namespace vexal::platform {
class IniDocument;
}

namespace vexal::datafiles {

// The raw values of a channel as the Get2buffer readers find them, with their checks.
RawReader duva_reader(TUSMLFile* f, int32_t channel);
// The values of a TOLM channel, and its X values when NAME.x exists.
RawReader tolm_reader(TTOLMFile* f, int32_t channel, std::unique_ptr<RawReader>& x);
// TOLM AddBuffer with keys of the caller's own (may be empty) written into the channel's
// section before the descriptor is saved; without save the descriptor changes in memory
// only. All or nothing: when it raises, the descriptor in memory and on disk and the
// channel's files are as before.
void tolm_add_buffer(TTOLMFile* f, int32_t N, const void* Pntr, const void* PntrX, const TPassp& p,
                     const std::function<void(formats::IniDocument&)>& more_keys, bool save);

}  // namespace vexal::datafiles
