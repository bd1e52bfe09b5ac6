// Pieces of the general configuration dialog shared by its source files.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/number_text.h"
#include "vexal/general_dlg.h"

namespace vexal::dialogs::general {

inline const std::u16string kChannelPrefix = u"Канал - ";
inline const std::u16string kCaptionPrefix = u"Настройка - ";
inline const std::u16string kSignDivisor = u"sign.";
inline const std::u16string kDirect = u"Прямой";
inline const std::u16string kReverse = u"Обратный";
inline const std::u16string kFreeKind = u"Свободная    ";
inline const std::u16string kShroudedKind = u"Бандажированная";
inline const std::u16string kBldFilter = u"Файл записи вибрации лопаток(.BLD)|*.bld;*.BLD";

// The root, tip and tacho choices a sensor of this kind belongs to; time-code kinds name the
// time-code label instead.
void add_sensor_to_choices(TCfgGeneralDlg& d, int32_t kind, const std::u16string& name);
void remove_sensor_from_choices(TCfgGeneralDlg& d, int32_t kind, const std::u16string& name);
// Clears the root, tip and tacho choices and fills them again from the sensor list.
void rebuild_sensor_choices(TCfgGeneralDlg& d);

// The divisor as the stage list shows it: divisor + 1, "sign." for the blade signature.
std::u16string divisor_text(uint8_t divisor);
// The name of sensor i of the configuration; empty when i lies outside the sensor array.
std::u16string sensor_name(const TCfgZov& cfg, int64_t i);

// The numbering list shows these blade numbers, one row per pulse position.
void show_numbering_rows(TCfgGeneralDlg& d, const vexal::ui::TStrings& list);
// The numbering page shows pair i's numbering (nothing when there is no such pair).
void show_numbering(TCfgGeneralDlg& d, int32_t pair);
// The numbering of a new pair: K blades, counted in direct or reverse order, at angle fi.
void new_pair_numbering(vexal::ui::TStrings& list, int32_t K, bool reverse, double fi);

void show_interval_label(TCfgGeneralDlg& d);
void show_gate_count(TCfgGeneralDlg& d);

// Checks the configuration's data file and adds the channels it names to the channel choice
// (CfgRead step of the same name).
void check_data_file(TCfgGeneralDlg& d, TCfgZov& cfg);

}  // namespace vexal::dialogs::general

namespace vexal::dialogs::general {
// Shows a stage list entry's texts (name, then sub-items 0 to 7) in the stage edits.
void show_stage(TCfgGeneralDlg& d, const std::vector<std::u16string>& texts);
// The form's fields into c (CfgWrite); tell shows the note of a defaulted interval. A field
// that cannot be taken raises FieldError, which leaves c written only up to it.
void write_form(TCfgGeneralDlg& d, TCfgZov& c, bool tell);
}  // namespace vexal::dialogs::general
