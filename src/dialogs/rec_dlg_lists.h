// Fixed lists and captions of the recording configuration dialog.
#pragma once
#include <string>

#include "dialogs/number_text.h"

class TCfgRecDlg;
class TCfgRecBlade;

namespace vexal::dialogs {

// Rebuilds the start, stop and name-increment choices.
void fill_automation_lists(TCfgRecDlg& dlg);

// The form's fields into c (CfgWrite); beep sounds the system beep at the end. A field that
// cannot be taken raises FieldError, which leaves c written only up to it.
void write_rec_form(TCfgRecDlg* dlg, TCfgRecBlade& c, bool beep);

// How a channel shows in the root, tip and tacho choices: "Кан.- " and its number.
inline std::u16string channel_caption(int64_t number) { return WithNumber(u"Кан.- ", number); }

}  // namespace vexal::dialogs
