// Native file handles on Windows.
#include <windows.h>

#include "platform/file_handle.h"
#include "platform/fs.h"

namespace vexal::platform {

namespace {
HANDLE as_handle(NativeHandle h) { return reinterpret_cast<HANDLE>(h); }
// One call moves at most this much; larger transfers loop.
constexpr size_t kChunk = size_t(1) << 30;
}  // namespace

void check_regular(std::u16string_view path, void* handle) {
  HANDLE h = as_handle(reinterpret_cast<NativeHandle>(handle));
  if (h == INVALID_HANDLE_VALUE) {
    // A directory cannot be opened as a file; it is refused rather than taken as missing.
    const DWORD a = GetFileAttributesW(native_path(path).wstring().c_str());
    if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY)) refuse_not_regular(path);
    return;
  }
  // Device names (NUL, CON, COM1, ...) open as character devices or pipes.
  if (GetFileType(h) != FILE_TYPE_DISK) {
    CloseHandle(h);
    refuse_not_regular(path);
  }
}

NativeHandle open_file(std::u16string_view path, OpenMode mode) {
  DWORD access = GENERIC_READ, share = FILE_SHARE_READ, disposition = OPEN_EXISTING;
  if (mode == OpenMode::ReadOrCreate) disposition = OPEN_ALWAYS;
  if (mode == OpenMode::WriteReplace) {
    access = GENERIC_WRITE;
    share = FILE_SHARE_WRITE;
    disposition = CREATE_ALWAYS;
  }
  std::wstring w = native_path(path).wstring();
  HANDLE h = CreateFileW(w.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (mode != OpenMode::WriteReplace) check_regular(path, h);
  return h == INVALID_HANDLE_VALUE ? kNoHandle : reinterpret_cast<NativeHandle>(h);
}

void close_file(NativeHandle h) { CloseHandle(as_handle(h)); }

int64_t file_size(NativeHandle h) {
  LARGE_INTEGER n;
  if (!GetFileSizeEx(as_handle(h), &n)) return -1;
  return int64_t(n.QuadPart);
}

bool seek_file(NativeHandle h, uint64_t offset) {
  LARGE_INTEGER to;
  to.QuadPart = LONGLONG(offset);
  return SetFilePointerEx(as_handle(h), to, nullptr, FILE_BEGIN) != 0;
}

size_t read_some(NativeHandle h, void* buf, size_t n) {
  size_t done = 0;
  while (done < n) {
    DWORD want = DWORD(n - done < kChunk ? n - done : kChunk), got = 0;
    if (!::ReadFile(as_handle(h), static_cast<char*>(buf) + done, want, &got, nullptr) || got == 0) break;
    done += got;
  }
  return done;
}

size_t write_some(NativeHandle h, const void* buf, size_t n) {
  size_t done = 0;
  while (done < n) {
    DWORD want = DWORD(n - done < kChunk ? n - done : kChunk), put = 0;
    if (!::WriteFile(as_handle(h), static_cast<const char*>(buf) + done, want, &put, nullptr) || put == 0)
      break;
    done += put;
  }
  return done;
}

}  // namespace vexal::platform
