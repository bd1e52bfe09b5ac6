// Where `vexal convert` writes, as the library names it, and what the target format does to
// the channel names and title texts it takes.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace vexal::cmd {

struct ConvertTarget {
  bool duva = false;
  std::filesystem::path library_name;  // the name handed to the library
  std::filesystem::path written;       // the DUVA file, or the TOLM recording directory
  std::filesystem::path readable;      // the name to open it by: the DUVA file or the descriptor
};

// OUT ending in ".usm" in any case is a DUVA file (the library replaces the extension by
// ".usm"); anything else is a TOLM recording directory (OUT ending in ".tolm" names its
// descriptor, the directory being OUT without the extension). Raises std::runtime_error when
// the target exists already (unless force) or would not read back as what it is.
ConvertTarget plan_target(const std::string& out, bool force = false);

// What becomes of names in the target: the stored form of each (UTF-8), and the problems
// found. Collisions and names the target cannot hold are errors; cut or altered texts notes.
struct NameReview {
  std::vector<std::string> stored;
  std::vector<std::string> errors, notes;
};
NameReview review_names(const std::vector<std::string>& channels, const std::string& product,
                        const std::string& test, bool duva);

}  // namespace vexal::cmd
