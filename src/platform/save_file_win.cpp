// Saving a whole file so that a failure leaves the old bytes: Windows file handles.
#include <windows.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "platform/fresh_file.h"
#include "platform/fs.h"

namespace vexal::platform {
namespace {

struct Handle {
  HANDLE h;
  explicit Handle(HANDLE x) : h(x) {}
  ~Handle() {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool ok() const { return h != INVALID_HANDLE_VALUE; }
};

constexpr DWORD kChunk = DWORD(1) << 30;

bool seek_to(HANDLE h, uint64_t at) {
  LARGE_INTEGER to;
  to.QuadPart = LONGLONG(at);
  return SetFilePointerEx(h, to, nullptr, FILE_BEGIN) != 0;
}

bool set_length(HANDLE h, uint64_t n) { return seek_to(h, n) && SetEndOfFile(h); }

bool write_at(HANDLE h, const uint8_t* p, size_t n, uint64_t at) {
  if (!seek_to(h, at)) return false;
  while (n > 0) {
    DWORD want = DWORD(n < kChunk ? n : kChunk), put = 0;
    if (!WriteFile(h, p, want, &put, nullptr) || put == 0) return false;
    p += put;
    n -= put;
  }
  return true;
}

bool read_all(HANDLE h, std::vector<uint8_t>& out) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(h, &size) || !seek_to(h, 0)) return false;
  out.resize(size_t(size.QuadPart));
  size_t done = 0;
  while (done < out.size()) {
    DWORD want = DWORD(out.size() - done < kChunk ? out.size() - done : kChunk), got = 0;
    if (!ReadFile(h, out.data() + done, want, &got, nullptr) || got == 0) return false;
    done += got;
  }
  return true;
}

// The file a name finally leads to, through symbolic links and junctions; the name itself
// where the system cannot say.
std::wstring resolve_links(const std::wstring& p) {
  Handle h(CreateFileW(p.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!h.ok()) return p;
  std::vector<wchar_t> buf(MAX_PATH);
  for (;;) {
    DWORD n = GetFinalPathNameByHandleW(h.h, buf.data(), DWORD(buf.size()), FILE_NAME_NORMALIZED);
    if (n == 0) return p;
    if (n < buf.size()) return std::wstring(buf.data(), n);
    buf.resize(n + 1);
  }
}

// Rewrites an open file in place; its room is reserved first, and the old bytes go back
// should anything fail afterwards.
SaveFault rewrite_in_place(HANDLE h, std::span<const uint8_t> bytes) {
  std::vector<uint8_t> old;
  if (!read_all(h, old)) return SaveFault::Write;
  if (bytes.size() > old.size() && !set_length(h, bytes.size())) {
    set_length(h, old.size());
    return SaveFault::Write;
  }
  if (write_at(h, bytes.data(), bytes.size(), 0) && set_length(h, bytes.size()) && FlushFileBuffers(h))
    return SaveFault::None;
  write_at(h, old.data(), old.size(), 0);
  set_length(h, old.size());
  FlushFileBuffers(h);
  return SaveFault::Write;
}

HANDLE create_fresh(const std::wstring& target, std::wstring& name) {
  std::random_device gen;
  size_t slash = target.find_last_of(L"\\/:");
  std::wstring dir = slash == std::wstring::npos ? std::wstring() : target.substr(0, slash + 1);
  std::wstring base = target.substr(dir.size());
  for (int tries = 0; tries < 16; ++tries) {
    wchar_t tag[16];
    std::swprintf(tag, 16, L"%08x", unsigned(gen()));
    name = dir + L"." + base + L"." + tag + L".~wr";
    HANDLE h =
        CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return h;
  }
  return INVALID_HANDLE_VALUE;
}

// A fresh file beside the target takes its place once every byte is in it; ReplaceFileW
// keeps the old file's attributes and security.
bool replace_by_move(const std::wstring& target, bool exists, std::span<const uint8_t> bytes) {
  std::wstring tmp;
  bool ok;
  {
    Handle h(create_fresh(target, tmp));
    if (!h.ok()) return false;
    ok = (bytes.empty() || set_length(h.h, bytes.size())) && write_at(h.h, bytes.data(), bytes.size(), 0) &&
         set_length(h.h, bytes.size()) && FlushFileBuffers(h.h);
  }
  if (ok) {
    if (exists &&
        ReplaceFileW(target.c_str(), tmp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
      return true;
    if (!exists && MoveFileExW(tmp.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) return true;
  }
  DeleteFileW(tmp.c_str());
  return false;
}

}  // namespace

SaveFault save_file(std::u16string_view p, std::span<const uint8_t> bytes) {
  const std::wstring target = resolve_links(native_path(p).wstring());
  // What writers that died left beside the file goes before a new one is made.
  remove_stale_temporaries(host_path(std::filesystem::path(target)));
  const DWORD attr = GetFileAttributesW(target.c_str());
  if (attr == INVALID_FILE_ATTRIBUTES) {
    const DWORD e = GetLastError();
    if (e != ERROR_FILE_NOT_FOUND) return SaveFault::Create;
    if (replace_by_move(target, false, bytes)) return SaveFault::None;
    Handle h(
        CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.ok()) return SaveFault::Create;
    if (write_at(h.h, bytes.data(), bytes.size(), 0) && FlushFileBuffers(h.h)) return SaveFault::None;
    CloseHandle(h.h);
    h.h = INVALID_HANDLE_VALUE;
    DeleteFileW(target.c_str());
    return SaveFault::Write;
  }
  if (attr & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) return SaveFault::Create;
  // A file that could not be rewritten in place is not replaced either.
  Handle h(CreateFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h.ok()) return SaveFault::Create;
  BY_HANDLE_FILE_INFORMATION info;
  const bool single = GetFileInformationByHandle(h.h, &info) && info.nNumberOfLinks <= 1;
  if (single && GetFileType(h.h) == FILE_TYPE_DISK) {
    // The handle is closed for the move: a file open here cannot be replaced.
    CloseHandle(h.h);
    h.h = INVALID_HANDLE_VALUE;
    if (replace_by_move(target, true, bytes)) return SaveFault::None;
    h.h = CreateFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (!h.ok()) return SaveFault::Create;
  }
  if (GetFileType(h.h) != FILE_TYPE_DISK) return SaveFault::Create;
  return rewrite_in_place(h.h, bytes);
}

}  // namespace vexal::platform
