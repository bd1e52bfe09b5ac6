// `vexal inspect`: every file of the system in readable form, recognised by its content.
#pragma once
#include <filesystem>
#include <iosfwd>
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

// The file's content as a JSON object with at least "file" and "kind". Raises vexal::Error
// or std::exception for a file that does not read as its kind.
nlohmann::ordered_json describe(const std::filesystem::path& p);

// Human-readable rendering of describe()'s object.
void print_description(const nlohmann::ordered_json& d, std::ostream& out);

// Inspects every file; a file that fails gets one line on err and makes the result 1.
int run_inspect(const std::vector<std::string>& files, bool json, std::ostream& out, std::ostream& err);

}  // namespace vexal::cmd
