// The application settings object the recording dialog reads its automation settings from.
// The library never creates it; whoever owns one may place it here (the host cannot reach
// this through the export table, so a host always gets the defaults).
#pragma once

class TIniF;
class TCfgRecBlade;

namespace vexal::dialogs {

TIniF*& settings_ini();

// Astop, Incrmodule, Astart, Trace and PlayFileName from the settings, or their defaults
// when there is no settings object.
void read_recorder_settings(TCfgRecBlade& cfg);

}  // namespace vexal::dialogs
