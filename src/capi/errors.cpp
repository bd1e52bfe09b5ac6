// The C interface's status codes and per-thread messages, and its version.
#include <cstring>

#include "capi/capi.h"
#include "formats/text.h"
#include "vexal/version.h"

namespace vexal::capi {

namespace {

std::string& message() noexcept {
  // Per thread, so one thread's failure never shows as another's; the string is kept small
  // enough that assigning it cannot fail in practice.
  thread_local std::string m;
  return m;
}

}  // namespace

int fail(int code, std::string_view text) noexcept {
  try {
    message().assign(text);
  } catch (...) {
    message().clear();
  }
  return code;
}

void name_file(const char* path) noexcept {
  try {
    if (message().find(path) == std::string::npos) message().insert(0, std::string(path) + ": ");
  } catch (...) {
  }
}

int current_failure(Doing doing) noexcept {
  try {
    throw;
  } catch (const Refusal& e) {
    return fail(e.code, e.what());
  } catch (const vexal::FileOpenError& e) {
    return fail(VX_E_OPEN, e.what());
  } catch (const vexal::ReadError& e) {
    return fail(VX_E_READ, e.what());
  } catch (const vexal::Error& e) {
    if (doing == Doing::Reading) return fail(VX_E_READ, e.what());
    if (doing == Doing::Writing && dynamic_cast<const vexal::InOutError*>(&e))
      return fail(VX_E_WRITE, e.what());
    try {
      throw;
    } catch (const vexal::InOutError&) {
      return fail(VX_E_OTHER, e.what());
    } catch (const vexal::RangeError&) {
      return fail(VX_E_RANGE, e.what());
    } catch (const vexal::ListIndexError&) {
      return fail(VX_E_RANGE, e.what());
    } catch (const vexal::IntOverflow&) {
      return fail(VX_E_RANGE, e.what());
    } catch (...) {
      return fail(VX_E_OTHER, e.what());
    }
  } catch (const std::bad_alloc&) {
    return fail(VX_E_MEMORY, "out of memory");
  } catch (const std::length_error&) {
    return fail(VX_E_MEMORY, "out of memory");
  } catch (const std::exception& e) {
    return fail(VX_E_OTHER, e.what());
  } catch (...) {
    return fail(VX_E_OTHER, "an unknown failure");
  }
}

size_t copy_text(std::string_view text, char* buf, size_t size) noexcept {
  if (buf && size > 0) {
    size_t n = text.size() < size - 1 ? text.size() : size - 1;
    // Never leave half a character: back up over continuation bytes of a cut one.
    if (n < text.size())
      while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    std::memcpy(buf, text.data(), n);
    buf[n] = '\0';
  }
  return text.size() + 1;
}

std::u16string text16(const char* s) { return s ? formats::from_utf8(s) : std::u16string(); }

}  // namespace vexal::capi

extern "C" {

VX_EXPORT const char* VX_API vx_version(void) { return vexal::library_version(); }

VX_EXPORT const char* VX_API vx_last_error(void) {
  try {
    return vexal::capi::message().c_str();
  } catch (...) {
    return "";
  }
}

}  // extern "C"
