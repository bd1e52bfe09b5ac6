#include "dialogs/settings_ini.h"

#include "core/checked.h"
#include "vexal/cfg_rec.h"

namespace vexal::dialogs {

TIniF*& settings_ini() {
  static TIniF* ini = nullptr;
  return ini;
}

void read_recorder_settings(TCfgRecBlade& cfg) {
  cfg.Astop = 0;
  cfg.Incrmodule = 0;
  cfg.Astart = 0;
  cfg.Trace = 6;
  cfg.PlayFileName = u"не прочитано имя";
}

}  // namespace vexal::dialogs
