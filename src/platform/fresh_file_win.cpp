// Fresh files beside their targets and the cleanup of stale ones: Windows file handles.
#include <windows.h>

#include <cstdio>
#include <random>
#include <string>

#include "formats/text.h"
#include "platform/fresh_file.h"
#include "platform/fs.h"
#include "vexal/errors.h"

namespace vexal::platform {
namespace {

HANDLE h_of(intptr_t v) { return reinterpret_cast<HANDLE>(v); }

std::wstring dir_part(const std::wstring& target) {
  size_t slash = target.find_last_of(L"\\/:");
  return slash == std::wstring::npos ? std::wstring() : target.substr(0, slash + 1);
}

bool is_tag(const wchar_t* t) {
  for (int i = 0; i < 8; ++i)
    if (!((t[i] >= L'0' && t[i] <= L'9') || (t[i] >= L'a' && t[i] <= L'f'))) return false;
  return true;
}

// ".BASE.XXXXXXXX.~wr" files in dir; those of one base, or all of them. A file a living
// writer holds cannot be deleted: it is open without sharing its deletion.
void remove_stale(const std::wstring& dir, const std::wstring* base) {
  WIN32_FIND_DATAW fd;
  const std::wstring pattern = dir + L"." + (base ? *base : std::wstring(L"*")) + L".*.~wr";
  HANDLE f = FindFirstFileW(pattern.c_str(), &fd);
  if (f == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring n = fd.cFileName;
    if (n.size() < 15 || n[0] != L'.' || n.compare(n.size() - 4, 4, L".~wr") != 0) continue;
    if (n[n.size() - 13] != L'.' || !is_tag(n.c_str() + n.size() - 12)) continue;
    if (base && n.compare(1, n.size() - 14, *base) != 0) continue;
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    DeleteFileW((dir + n).c_str());
  } while (FindNextFileW(f, &fd));
  FindClose(f);
}

}  // namespace

std::optional<FreshFile> FreshFile::beside(std::u16string_view target) {
  const std::wstring t = native_path(target).wstring();
  const std::wstring dir = dir_part(t), base = t.substr(dir.size());
  remove_stale(dir, &base);
  // A second name of the file would keep the old bytes, and a read-only file is not replaced:
  // such a file changes in place, or not at all.
  const DWORD attr = GetFileAttributesW(t.c_str());
  if (attr != INVALID_FILE_ATTRIBUTES) {
    if (attr & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) return std::nullopt;
    HANDLE old = CreateFileW(t.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    BY_HANDLE_FILE_INFORMATION info;
    const bool single =
        old != INVALID_HANDLE_VALUE && GetFileInformationByHandle(old, &info) && info.nNumberOfLinks <= 1;
    if (old != INVALID_HANDLE_VALUE) CloseHandle(old);
    if (!single) return std::nullopt;
  }
  std::random_device gen;
  for (int tries = 0; tries < 16; ++tries) {
    wchar_t tag[16];
    std::swprintf(tag, 16, L"%08x", unsigned(gen()));
    const std::wstring name = dir + L"." + base + L"." + tag + L".~wr";
    HANDLE h = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE)
      return FreshFile(std::u16string(target), host_path(std::filesystem::path(name)), intptr_t(h));
    if (GetLastError() != ERROR_FILE_EXISTS) break;
  }
  return std::nullopt;
}

FreshFile::FreshFile(FreshFile&& o) noexcept
    : target_(std::move(o.target_)), path_(std::move(o.path_)), handle_(o.handle_), at_(o.at_) {
  o.handle_ = intptr_t(INVALID_HANDLE_VALUE);
  o.path_.clear();
}

FreshFile::~FreshFile() { drop(); }

void FreshFile::drop() {
  if (h_of(handle_) != INVALID_HANDLE_VALUE) CloseHandle(h_of(handle_));
  handle_ = intptr_t(INVALID_HANDLE_VALUE);
  if (!path_.empty()) DeleteFileW(native_path(path_).wstring().c_str());
  path_.clear();
}

void FreshFile::write(const void* p, size_t n) {
  const char* b = static_cast<const char*>(p);
  while (n > 0) {
    DWORD want = DWORD(n > 0x40000000 ? 0x40000000 : n), put = 0;
    if (!WriteFile(h_of(handle_), b, want, &put, nullptr) || put == 0)
      throw InOutError("Cannot write file \"" + formats::to_utf8(target_) + "\"");
    b += put;
    n -= put;
    at_ += put;
  }
}

bool FreshFile::sync() { return FlushFileBuffers(h_of(handle_)) != 0; }

bool FreshFile::put_in_place() {
  bool ok = sync();
  CloseHandle(h_of(handle_));
  handle_ = intptr_t(INVALID_HANDLE_VALUE);
  ok = ok && put_kept_in_place(path_, target_);
  if (ok) path_.clear();
  drop();
  return ok;
}

bool FreshFile::place() {
  if (h_of(handle_) != INVALID_HANDLE_VALUE) CloseHandle(h_of(handle_));
  handle_ = intptr_t(INVALID_HANDLE_VALUE);
  const bool ok = put_kept_in_place(path_, target_);
  path_.clear();
  return ok;
}

bool put_kept_in_place(std::u16string_view fresh, std::u16string_view target) {
  return MoveFileExW(native_path(fresh).wstring().c_str(), native_path(target).wstring().c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

void remove_stale_temporaries(std::u16string_view target) {
  const std::wstring t = native_path(target).wstring();
  const std::wstring dir = dir_part(t), base = t.substr(dir.size());
  remove_stale(dir, &base);
}

void remove_stale_temporaries_in(std::u16string_view dir) {
  std::wstring d = native_path(dir).wstring();
  if (!d.empty() && d.back() != L'\\' && d.back() != L'/') d += L'\\';
  remove_stale(d, nullptr);
}

}  // namespace vexal::platform
