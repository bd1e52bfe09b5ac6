// Default names of the companion files: beside the host application's executable.
#pragma once
#include <string>
#include <string_view>

#include "formats/text.h"
#include "platform/fs.h"

namespace vexal::config {

// The application's directory and name as an 8-bit (code page 1251) path.
inline std::string beside_app(std::string_view name) {
  std::u16string dir = platform::app_dir();
  if (dir.empty() || dir.back() != platform::kPathSep) dir += platform::kPathSep;
  return formats::to_cp1251(dir) + std::string(name);
}

}  // namespace vexal::config
