// What the C interface's families share: the handles' kind tags, the one translation of the
// library's exceptions into status codes, and the caller-buffer convention for texts.
#pragma once
#include <cstdint>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include "vexal/errors.h"
#include "vexal/vexal_c.h"

namespace vexal::capi {

// The first member of every handle: a wrong kind or a zeroed block is refused, not followed.
enum class Tag : uint32_t {
  none = 0,
  recording = 0x52454331,
  config = 0x43464731,
  stream = 0x53545231,
  timecode = 0x54434431,
  gates = 0x47545331,
  reccfg = 0x52434631,
  recent = 0x52434E31
};

// A refusal of the C layer itself, with its status code.
class Refusal : public std::runtime_error {
 public:
  Refusal(int code, const std::string& what) : std::runtime_error(what), code(code) {}
  int code;
};

[[noreturn]] inline void refuse(int code, const std::string& what) { throw Refusal(code, what); }

// Sets the calling thread's message and gives back code.
int fail(int code, std::string_view message) noexcept;

// What a call does, for the meaning of the library's errors: while a file is read, any of
// them but a file that does not open says the file is damaged or foreign; while one is
// written, an I/O error is a failed write.
enum class Doing { Other, Reading, Writing };

// Puts "path: " before the calling thread's message unless it names the file already.
void name_file(const char* path) noexcept;

// The status of the exception being handled, with its message.
int current_failure(Doing doing) noexcept;

// Runs f, which may throw anything, and gives VX_OK or the failure's code.
template <class F>
int guarded(Doing doing, F&& f) noexcept {
  try {
    f();
    return VX_OK;
  } catch (...) {
    return current_failure(doing);
  }
}

// The handle h when it is of kind T (checked by its tag), else a VX_E_ARG refusal.
template <class T>
T& handle(T* h, const char* what) {
  if (!h || h->tag != T::kTag) refuse(VX_E_ARG, std::string("not a ") + what + " handle");
  return *h;
}
template <class T>
const T& handle(const T* h, const char* what) {
  return handle(const_cast<T*>(h), what);
}

// Refuses a null pointer argument by name.
inline void need(const void* p, const char* name) {
  if (!p) refuse(VX_E_ARG, std::string(name) + " is NULL");
}

// Writes text into (buf, size), cut at a UTF-8 character's boundary and always terminated
// when size > 0; gives the size the whole text needs, zero included.
size_t copy_text(std::string_view text, char* buf, size_t size) noexcept;

// A UTF-8 argument as the library's UTF-16 text; NULL is "" where allowed.
std::u16string text16(const char* s);

}  // namespace vexal::capi
