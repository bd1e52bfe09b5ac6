// The dialogs' settings file, opened once beside the application.
#include "dialogs/settings_ini.h"

#include "core/checked.h"
#include "formats/ini_file.h"
#include "vexal/cfg_rec.h"
#include "vexal/ini_arrays.h"

namespace vexal::dialogs {

TIniF*& settings_ini() {
  static TIniF* ini = nullptr;
  return ini;
}

void read_recorder_settings(TCfgRecBlade& cfg) {
  TIniF* ini = settings_ini();
  auto integer = [ini](const char16_t* key, int32_t def) {
    return chk::narrow<uint16_t>(ini ? ini->store().read_integer(u"common", key, def) : def);
  };
  cfg.Astop = integer(u"Astop", 0);
  cfg.Incrmodule = integer(u"Incrmodule", 0);
  cfg.Astart = integer(u"Astart", 0);
  cfg.Trace = integer(u"Trace", 6);
  const std::u16string unread = u"не прочитано имя";
  cfg.PlayFileName = ini ? ini->store().read_string(u"memory", u"playfile", unread) : unread;
}

}  // namespace vexal::dialogs
