// `vexal export`: a recording's channels with their time or X axis as CSV files, numpy .npy
// files (one per channel) or one .npz archive, for any other tool to load.
#pragma once
#include <iosfwd>
#include <string>
#include <vector>

namespace vexal::cmd {

struct ExportRequest {
  std::string file;
  std::vector<std::string> channels;  // names; empty: all
  std::string out_dir = ".";
  bool csv = true;     // else npy
  bool npz = false;    // npy into one archive named after the recording
  bool force = false;  // replace files that exist
};

// Nothing is replaced unless force: a file that exists already stops the export before
// anything is written, and a failure removes what this run wrote.
int run_export(const ExportRequest& r, std::ostream& log, std::ostream& err);

// The file name (without extension) a channel name becomes: characters a file name cannot
// hold are replaced by "_".
std::string file_stem(const std::string& channel);

}  // namespace vexal::cmd
