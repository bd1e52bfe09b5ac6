// Files written without waiting for the disk, made durable together later: the value files of
// a batch, which no saved descriptor names until they are all on the disk.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vexal::platform {

// Creates the file, or cuts an existing one, and writes the bytes; vexal::InOutError naming the
// file when that fails (what was written may then stay).
void write_unsynced(std::u16string_view p, std::span<const uint8_t> bytes);
// Returns once the bytes of every file named (those that exist) are on the disk;
// vexal::InOutError when that cannot be had.
void sync_files(const std::vector<std::u16string>& paths);

}  // namespace vexal::platform
