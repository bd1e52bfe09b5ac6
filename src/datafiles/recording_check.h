// What the data-file facade checks before it takes a file for a recording, so that foreign
// and damaged files are refused (vexal::ReadError naming the file) instead of read as zeros
// or, opened for appending, written over.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

class TUSMLFile;

namespace vexal::datafiles {

// The file must hold what the facade's name rule takes it for: a DUVA file (its mark) when
// duva_name, else a TOLM descriptor (text with a "[TOLM]" section). vexal::FileOpenError when
// it cannot be opened or is not a regular file.
void check_recording_kind(std::u16string_view path, bool duva_name);
// One TOLM channel: a known value width, a value file of whole values, and an X file (where
// the channel has one) with an X value for each of them. A channel whose X values are another
// channel's (shared_x: an "XFile" key) may have no X file of its own.
void check_tolm_channel(std::u16string_view path, std::u16string_view dir, const std::u16string& section,
                        uint8_t format_y, uint8_t format_x, bool shared_x);
// vexal::ReadError when the DUVA file does not hold the data its passports describe: what the
// facade checks on opening, and every change of the file made past the facade checks again.
void duva_check(const TUSMLFile* self);

}  // namespace vexal::datafiles
