// What the two stage dialogs share: the per-stage scratch copy, the stage choice and the
// checked reading of their edits.
#pragma once
#include <cstdint>
#include <string>

#include "dialogs/form_helpers.h"
#include "vexal/cfg_zov.h"
#include "vexal/errors.h"
#include "vexal/ui/controls.h"
#include "vexal/ui/format.h"

namespace vexal::dialogs {

// The harmonics and limits of stage i into its scratch copy, and back.
void stage_to_scratch(const TStage& s, int32_t i, TTmpStage& t);
void scratch_to_stage(const TTmpStage& t, TStage& s);

// Harmonic orders as the dialogs show them: decimal numbers separated by blanks.
std::u16string harmonics_text(const TTmpStage& t);
// At most 32 orders of 0 to 65535 in the edit, else a BadField (a vexal::ConvertError) naming
// the text, in the edit.
void read_harmonics(ui::TEdit& edit, TTmpStage& t);
// A real of the edit, else a BadField naming the text.
float read_single(ui::TEdit& edit, const ui::TFormatSettings& fs);

// An edit of the form in a row of container in, its caption label on the left, label_w wide.
ui::TEdit* labelled(ui::TComponent* form, ui::TControl* in, const std::u16string& name,
                    const std::u16string& caption, int32_t l, int32_t t, int32_t label_w, int32_t w);

// The stage index an entry of a stage choice stands for.
int32_t stage_of(const ui::TComboBox& choice, int32_t entry);
// Adds stage i to a stage choice.
void add_stage(ui::TComboBox& choice, const std::u16string& name, int32_t i);
// Selects the entry of stage i without telling anyone (a choice taken back).
void reselect_stage(ui::TComboBox& choice, int32_t i);
// Chooses the entry of stage i (as the operator does), when the choice has one.
void choose_stage(ui::TComboBox& choice, int32_t i);

// The open dialog of a coefficient file; the chosen name goes into the edit.
void choose_coefficient_file(ui::TEdit* edit);

// Runs a step that reads the edits; an edit that is not a number is reported to the operator,
// the focus goes back to it, and the step counts as not taken (false), so the dialog stays as
// it was.
template <class Step>
bool take_edits(ui::TForm& form, Step step) {
  return take_fields(form, u"Ошибка ввода", step);
}

}  // namespace vexal::dialogs
