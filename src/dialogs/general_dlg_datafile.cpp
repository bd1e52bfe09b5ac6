// The data file check of the general dialog: the channels a recording file names.
#include "dialogs/form_helpers.h"
#include "dialogs/general_dlg_parts.h"
#include "platform/fs.h"
#include "platform/notice.h"

namespace vexal::dialogs::general {

void check_data_file(TCfgGeneralDlg& d, TCfgZov& cfg) {
  if (!platform::file_exists(cfg.FileName)) {
    if (platform::message_box(u"Искать файл?", u"Файл данных не найден", platform::kMbYesNo) != platform::kIdYes) return;
    if (auto name = choose_file(false, kBldFilter)) {
      cfg.FileName = *name;
      cfg.NmSource = *name;
      d.EdSource->SetText(*name);
    }
    return;
  }
  cfg.NmSource = cfg.FileName;
}

}  // namespace vexal::dialogs::general
