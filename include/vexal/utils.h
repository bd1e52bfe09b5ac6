// File and process utilities around the host's data files.
#pragma once
#include <cstdint>
#include <string>

#include "vexal/export.h"

// The next numbered file name: the trailing digits of the base name, plus one modulo
// `modulus`, kept at their width ("run009.usm" -> "run010.usm"). With no digits and `keep`
// the name comes back unchanged; with modulus <= 0 the number is not incremented. Digits
// beyond the Integer range raise vexal::ConvertError; 2,147,483,647 + 1 raises
// vexal::IntOverflow.
VEXAL_API(std::u16string) IncrFileName(const std::u16string& FileName, int32_t Modulus, bool Keep);
// Deletes the files of the directory: links are removed themselves, never followed, and
// subdirectories (or links to them) are left alone. Reports nothing.
VEXAL_API(void) ClearDirectory(const std::u16string& Dir);
// Replaces the file with Count bytes of Block. False when it cannot be created or not all
// bytes were written. A negative Count raises vexal::RangeError.
VEXAL_API(bool) WriteBinFile(const std::u16string& FileName, const int32_t Count, void* Block);
// Reads Count bytes of the file into Block. False when it cannot be opened (Block untouched)
// or holds fewer bytes (those it holds are read). A negative Count raises vexal::RangeError.
VEXAL_API(bool) ReadBinFile(const std::u16string& FileName, const int32_t Count, void* Block);
// Starts the program with the parameters in the program's directory; true when it started.
// The parameters are one command line: on Windows it goes to the new process as it is, on
// POSIX it is split into arguments by the Windows rules and the program runs without a shell.
// Show is the Windows show-window code (SW_...), unused on POSIX.
VEXAL_API(bool) ExecOnly(const std::u16string& Program, const std::u16string& Params, const uint16_t Show);
// As ExecOnly, then waits for the program to end. The result says whether it started, not
// how it ended.
VEXAL_API(bool) ExecAndWait(const std::u16string& Program, const std::u16string& Params, const uint16_t Show);
// The part of a path before its last backslash (on POSIX also the last slash):
// "\\server\share" gives "\\server"; a text without one gives "".
VEXAL_API(std::string) GetHostName(const std::string& S);
