// Files built beside the one they replace and renamed over it once whole, and the cleanup of
// those a writer that died left behind.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vexal::platform {

// A fresh file beside a target, under a name of the library's own (".NAME.XXXXXXXX.~wr" on
// POSIX, "NAME.XXXXXXXX.~wr" on Windows). While it is open no cleanup of another writer takes
// it; dropped before it is put in place, it is removed.
class FreshFile {
 public:
  // Nothing when no file can be made beside the target (no rights, no inodes, a name at the
  // length limit).
  static std::optional<FreshFile> beside(std::u16string_view target);
  FreshFile(FreshFile&& o) noexcept;
  FreshFile& operator=(FreshFile&&) = delete;
  ~FreshFile();

  const std::u16string& path() const { return path_; }
  const std::u16string& target() const { return target_; }
  // Appends n bytes; vexal::InOutError "Cannot write file" when not all of them were stored.
  void write(const void* p, size_t n);
  // Makes the bytes durable and renames the file over the target (the directory entry too);
  // false, with the file removed and the target as it was, when that cannot be done.
  bool put_in_place();
  // Makes the bytes durable (before a journal names the file); false when it cannot.
  bool sync();
  // Renames the synced file over its target; should that fail, the file stays under its own
  // name for the journal that names it (put_kept_in_place). Either way it is no longer held.
  bool place();

 private:
  FreshFile(std::u16string target, std::u16string path, intptr_t handle)
      : target_(std::move(target)), path_(std::move(path)), handle_(handle) {}
  void drop();
  std::u16string target_, path_;
  intptr_t handle_;
  uint64_t at_ = 0;
};

// Renames a fresh file that a journal names over its target, durably; false when it cannot.
bool put_kept_in_place(std::u16string_view fresh, std::u16string_view target);

// Removes the fresh files of the library's naming that writers which died left beside target
// (never another file, nor one a living writer still holds).
void remove_stale_temporaries(std::u16string_view target);
// The same for every target in a directory.
void remove_stale_temporaries_in(std::u16string_view dir);

}  // namespace vexal::platform
