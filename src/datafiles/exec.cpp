// Starting another program, with or without waiting for it.
#include "platform/fs.h"
#include "platform/spawn.h"
#include "vexal/utils.h"

namespace {
bool exec(const std::u16string& program, const std::u16string& params, uint16_t show, bool wait) {
  return vexal::platform::spawn(program, params, vexal::platform::extract_file_path(program), show, wait);
}
}  // namespace

VEXAL_API(bool) ExecOnly(const std::u16string& Program, const std::u16string& Params, const uint16_t Show) {
  return exec(Program, Params, Show, false);
}

VEXAL_API(bool)
ExecAndWait(const std::u16string& Program, const std::u16string& Params, const uint16_t Show) {
  return exec(Program, Params, Show, true);
}
