// The command's operator notices: every message box the library raises becomes one line on
// standard error, and the library's beeps stay silent.
#pragma once

namespace vexal::cmd {

// Installs the command's notice sink (done before the library loads; calling it again is
// harmless and keeps the sink's code in the program).
void install_notices();

}  // namespace vexal::cmd
