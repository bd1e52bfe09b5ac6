// Fixed lists and captions of the recording configuration dialog.
#pragma once
#include <string>

#include "dialogs/number_text.h"

class TCfgRecDlg;

namespace vexal::dialogs {

// Rebuilds the start, stop and name-increment choices.
void fill_automation_lists(TCfgRecDlg& dlg);

// How a channel shows in the root, tip and tacho choices: "Кан.- " and its number.
inline std::u16string channel_caption(int64_t number) { return WithNumber(u"Кан.- ", number); }

}  // namespace vexal::dialogs
