// A fresh directory for one test, removed with everything in it afterwards.
#pragma once
#include <filesystem>
#include <string>

namespace vexal::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // A host path (UTF-16) of a file inside the directory.
  std::u16string file(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

}  // namespace vexal::test
