// Starting another program directly, without a shell.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vexal::platform {

// Starts program with the command-line parameters, in directory dir (empty: the caller's),
// and with wait until it has ended. True when it started. On POSIX the parameters are split
// by split_command_line; on Windows the command line is the quoted program, a blank and the
// parameters, in a new console shown with `show`.
bool spawn(std::u16string_view program, std::u16string_view params, std::u16string_view dir, uint16_t show,
           bool wait);

// The arguments of a command line by the Windows rules: blanks and tabs separate, double
// quotes group, 2n backslashes before a quote give n and the quote groups, 2n + 1 give n and
// a literal quote, "" inside a group gives a literal quote, other backslashes are literal.
std::vector<std::u16string> split_command_line(std::u16string_view line);

}  // namespace vexal::platform
