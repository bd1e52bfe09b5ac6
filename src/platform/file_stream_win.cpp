// The file stream on Windows file handles.
#include <windows.h>

#include "platform/file_handle.h"
#include "platform/file_stream.h"
#include "platform/fs.h"
#include "vexal/errors.h"

namespace vexal::platform {
namespace {
HANDLE h(intptr_t v) { return reinterpret_cast<HANDLE>(v); }
bool seek_to(HANDLE f, uint64_t pos) {
  LARGE_INTEGER li;
  li.QuadPart = LONGLONG(pos);
  return SetFilePointerEx(f, li, nullptr, FILE_BEGIN) != 0;
}
}  // namespace

std::unique_ptr<FileStream> FileStream::try_open(std::u16string_view path, uint16_t mode) {
  DWORD access, share, disp;
  if (mode == kModeCreate) {
    access = GENERIC_READ | GENERIC_WRITE;
    share = FILE_SHARE_READ;
    disp = CREATE_ALWAYS;
  } else {
    switch (mode & 3) {
      case 0:
        access = GENERIC_READ;
        break;
      case 1:
        access = GENERIC_WRITE;
        break;
      case 2:
        access = GENERIC_READ | GENERIC_WRITE;
        break;
      default:
        return nullptr;
    }
    switch ((mode >> 4) & 0xF) {
      case 2:
        share = FILE_SHARE_READ;
        break;
      case 3:
        share = FILE_SHARE_WRITE;
        break;
      case 4:
        share = FILE_SHARE_READ | FILE_SHARE_WRITE;
        break;
      default:
        share = 0;
        break;
    }
    disp = OPEN_EXISTING;
  }
  std::wstring w = native_path(path).wstring();
  // A file marked read-only is not written, also where the system would let a privileged
  // user through.
  const DWORD attr = GetFileAttributesW(w.c_str());
  if ((access & GENERIC_WRITE) && attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_READONLY))
    return nullptr;
  HANDLE f = CreateFileW(w.c_str(), access, share, nullptr, disp, FILE_ATTRIBUTE_NORMAL, nullptr);
  check_regular(path, f);
  if (f == INVALID_HANDLE_VALUE) return nullptr;
  std::unique_ptr<FileStream> s(new FileStream);
  s->handle_ = reinterpret_cast<intptr_t>(f);
  return s;
}

FileStream::~FileStream() {
  if (handle_ != -1) CloseHandle(h(handle_));
}

size_t FileStream::read(void* buf, size_t n) {
  size_t done = 0;
  if (!seek_to(h(handle_), pos_)) return 0;
  while (done < n) {
    DWORD want = DWORD(n - done > 0x40000000 ? 0x40000000 : n - done), got = 0;
    if (!ReadFile(h(handle_), static_cast<char*>(buf) + done, want, &got, nullptr) || got == 0) break;
    done += got;
  }
  pos_ += done;
  return done;
}

void FileStream::write(const void* buf, size_t n) {
  size_t done = 0;
  if (!seek_to(h(handle_), pos_)) throw InOutError("Stream write error");
  while (done < n) {
    DWORD want = DWORD(n - done > 0x40000000 ? 0x40000000 : n - done), put = 0;
    if (!WriteFile(h(handle_), static_cast<const char*>(buf) + done, want, &put, nullptr) || put == 0)
      throw InOutError("Stream write error");
    done += put;
  }
  pos_ += done;
}

uint64_t FileStream::size() const {
  LARGE_INTEGER li;
  if (!GetFileSizeEx(h(handle_), &li)) throw InOutError();
  return uint64_t(li.QuadPart);
}

void FileStream::set_size(uint64_t n) {
  if (!seek_to(h(handle_), n) || !SetEndOfFile(h(handle_))) throw InOutError("Cannot set the file size");
}

}  // namespace vexal::platform
