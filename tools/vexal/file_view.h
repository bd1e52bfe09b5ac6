// `vexal inspect`: every file of the system in readable form, recognised by its content.
#pragma once
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace vexal::cmd {

enum class FileKind {
  Unknown,
  MeasurementConfig,  // "@ZOV" configuration stream (.lfm)
  RecordingConfig,    // "@RECBLD" configuration stream (.rbd)
  GateFile,           // angular gates (.gts)
  TolmDescriptor,     // ini text with a [TOLM] section
  DuvaFile,           // .usm
  RecordingHeader,    // binary header beginning "RecBld"
  CorrectionTable,    // popravk.dat: axis line, then value line pairs
  BladeTable,         // Snom.dat / Xnom.dat: one line of numbers per blade
  SignatureFile,      // signatureCh<N>: raw Singles, recognised by name and size
};

// The kind of the file at p from its first bytes (and, for signature files, its name).
// Raises std::runtime_error when the file cannot be read.
FileKind detect_kind(const std::filesystem::path& p);
const char* kind_name(FileKind k);

// A file's content: a JSON object with at least "file" and "kind" and, for a file that may
// hold millions of entries (gates, signature values), the entries as a list that is produced
// one entry at a time while it is printed, after the object's other keys.
struct Description {
  nlohmann::ordered_json head;
  std::string list_key;  // empty: no list
  size_t list_size = 0;
  std::function<void(const std::function<void(const nlohmann::ordered_json&)>&)> each;
};

// Raises vexal::Error or std::exception for a file that does not read as its kind, and for
// anything but a regular file (or a TOLM recording's directory).
Description describe(const std::filesystem::path& p);

// One screen of p: for a recording its kind, title, date, time span, axes and channel
// groups; for any other file describe()'s fields with long lists given as their length.
Description summarise(const std::filesystem::path& p);

// A recording's date text ("02.01.27", or "02.01.2027") as "2027-01-02"; none when the text
// is no date of either form.
std::optional<std::string> recording_date(const std::string& text);

// Human-readable and JSON renderings of describe()'s result.
void print_description(const Description& d, std::ostream& out);
void print_json(const Description& d, std::ostream& out);

// Inspects every file; a file that fails gets one line on err and makes the result 1.
// With summary, one screen per file (kind, time span, channel count and groups) for recordings.
int run_inspect(const std::vector<std::string>& files, bool json, bool summary, std::ostream& out,
                std::ostream& err);

}  // namespace vexal::cmd
