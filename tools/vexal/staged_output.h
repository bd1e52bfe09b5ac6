// What the command writes as more than one call of the library (a DUVA file built channel by
// channel, a TOLM recording's directory), built under a temporary name beside its target and
// renamed to the target's name once whole.
#pragma once
#include <filesystem>

namespace vexal::cmd {

class StagedOutput {
 public:
  // A staging directory ".NAME.XXXXXXXX.~wr" beside target, held (locked) while this lives;
  // those a killed run left beside the same target are removed first. FileError when it
  // cannot be made.
  explicit StagedOutput(const std::filesystem::path& target);
  // Removes the staging directory and whatever is still in it.
  ~StagedOutput();
  StagedOutput(const StagedOutput&) = delete;
  StagedOutput& operator=(const StagedOutput&) = delete;

  // Where the output is built: the target's own name inside the staging directory.
  const std::filesystem::path& path() const { return built_; }
  // Gives the output the target's name: never over something there unless replace, and then
  // in one step, the old target going with the staging directory. FileError when it cannot.
  void commit(bool replace);

 private:
  std::filesystem::path target_, stage_, built_;
  int lock_ = -1;
};

}  // namespace vexal::cmd
