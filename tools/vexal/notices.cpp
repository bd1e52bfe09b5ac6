// The command's notice sink: "vexal: caption: text" on standard error, no bell.
#include "notices.h"

#include <vexal/vexal.h>

#include <cstdio>
#include <string>

#include "text.h"

namespace vexal::cmd {
namespace {

class CommandSink final : public platform::NoticeSink {
 public:
  constexpr CommandSink() = default;
  // Nobody is there to click: the box answers its default button.
  int32_t message_box(std::u16string_view text, std::u16string_view caption, uint32_t flags) override {
    std::string line = "vexal: " + (caption.empty() ? "" : utf8(std::u16string(caption)) + ": ") +
                       utf8(std::u16string(text)) + "\n";
    std::fputs(line.c_str(), stderr);
    return platform::default_answer(flags);
  }
  void beep(uint32_t) override {}
};

// Constant-initialised, so it exists before any constructor of the program or library runs.
constinit CommandSink g_sink;

// The library beeps while it loads, before main: the executable's pre-initialisers run
// before those of its shared libraries, so the sink is in place by then.
void install_early() { install_notices(); }
[[gnu::used, gnu::section(".preinit_array")]] void (*const g_preinit)() = install_early;

}  // namespace

void install_notices() { platform::set_notice_sink(&g_sink); }

}  // namespace vexal::cmd
