// Operator notices while the module is loaded: message boxes become Python warnings (or go to
// the handler the user set), beeps are dropped. The library's sink is replaced at import.
#include "common.h"
#include "vexal/notice.h"

namespace vexal::py {

namespace {

class PythonSink final : public vexal::platform::NoticeSink {
 public:
  int32_t message_box(std::u16string_view text, std::u16string_view caption, uint32_t flags) override {
    // Notices may come from calls that released the interpreter lock.
    py::gil_scoped_acquire gil;
    // A warning turned into an error (or a handler that raises) leaves the library call as
    // that Python exception.
    py::object answer =
        py::module_::import("vexal").attr("_notice")(std::u16string(text), std::u16string(caption), flags);
    if (answer.is_none()) return vexal::platform::default_answer(flags);
    return answer.cast<int32_t>();
  }
  void beep(uint32_t) override {}
};

PythonSink g_sink;

}  // namespace

void init_notices(py::module_&) {
  vexal::platform::set_notice_sink(&g_sink);
  // Past the interpreter's end a notice has nobody to go to but the built-in sink.
  py::module_::import("atexit").attr("register")(
      py::cpp_function([] { vexal::platform::set_notice_sink(nullptr); }));
}

}  // namespace vexal::py
