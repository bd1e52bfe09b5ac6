// The recording form's lists: automation choices and the channel rows.
#include "dialogs/rec_dlg_lists.h"

#include "vexal/rec_dlg.h"

namespace vexal::dialogs {

void fill_automation_lists(TCfgRecDlg& dlg) {
  for (auto* c : {dlg.CbxAstart, dlg.CbxAstop}) {
    c->Items.Clear();
    c->Items.Add(u"Ручной");
    for (int sec : {5, 15, 45, 60, 120, 300, 600, 1800, 3600}) c->Items.Add(IntToStr(sec) + u"сек.");
  }
  dlg.CbxMod->Items.Clear();
  for (const char16_t* s : {u"нет инкр.", u"2", u"20", u"40", u"100", u"200", u"500", u"1000", u"5000"})
    dlg.CbxMod->Items.Add(s);
}

}  // namespace vexal::dialogs
