// What the two stage dialogs share: scratch copies, harmonics, edits and the stage choice.
#include "dialogs/stage_dlg_parts.h"

#include <cmath>
#include <cstddef>
#include <limits>

#include "dialogs/form_helpers.h"
#include "dialogs/number_text.h"
#include "formats/text.h"
#include "platform/notice.h"
#include "vexal/errors.h"

namespace vexal::dialogs {
namespace {

[[noreturn]] void bad(const std::u16string& text, ui::TEdit& edit) {
  throw BadField(u"Неверное значение: '" + text + u"'", &edit);
}

}  // namespace

ui::TEdit* labelled(ui::TComponent* form, ui::TControl* in, const std::u16string& name,
                    const std::u16string& caption, int32_t l, int32_t t, int32_t label_w, int32_t w) {
  label(form, in, caption, l, t, label_w);
  auto* e = put(make<ui::TEdit>(form, name.c_str()), in, l + label_w, t, w);
  return e;
}

void stage_to_scratch(const TStage& s, int32_t i, TTmpStage& t) {
  t.OrderStage = uint16_t(i);
  t.CountHarm = s.CountHarm;
  for (int32_t h = 0; h < s.CountHarm; ++h)
    t.OrderHarm[VEXAL_IX(t.OrderHarm, h)] = s.OrderHarm[VEXAL_IX(s.OrderHarm, h)];
  t.LimStressResonance = s.LimStressResonance;
  t.LimStressStill = s.LimStressStill;
  t.CfResonance = s.CfResonance;
  t.CfStill = s.CfStill;
}

void scratch_to_stage(const TTmpStage& t, TStage& s) {
  s.CountHarm = t.CountHarm;
  for (int32_t h = 0; h < t.CountHarm; ++h)
    s.OrderHarm[VEXAL_IX(s.OrderHarm, h)] = t.OrderHarm[VEXAL_IX(t.OrderHarm, h)];
  s.LimStressResonance = t.LimStressResonance;
  s.LimStressStill = t.LimStressStill;
}

std::u16string harmonics_text(const TTmpStage& t) {
  std::u16string s;
  for (int32_t h = 0; h < t.CountHarm; ++h) {
    if (h) s += u' ';
    s += IntToStr(t.OrderHarm[VEXAL_IX(t.OrderHarm, h)]);
  }
  return s;
}

void read_harmonics(ui::TEdit& edit, TTmpStage& t) {
  const std::u16string& text = edit.Text();
  TTmpStage r = t;
  r.CountHarm = 0;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == u' ' || text[i] == u',' || text[i] == u';' || text[i] == u'\t') {
      ++i;
      continue;
    }
    size_t e = i;
    while (e < text.size() && text[e] != u' ' && text[e] != u',' && text[e] != u';' && text[e] != u'\t') ++e;
    int32_t order;
    if (!TryStrToInt(text.substr(i, e - i), order) || r.CountHarm >= int32_t(std::size(r.OrderHarm)))
      bad(text, edit);
    // The configuration file holds orders up to 255; a larger one taken here would stop the
    // general dialog, which refuses it, from ever opening this dialog again to put it right.
    if (order < 0 || order > 255) throw FieldOutOfRange(out_of_range_text(u"Номер гармоники", 0, 255), &edit);
    r.OrderHarm[size_t(r.CountHarm++)] = uint16_t(order);
    i = e;
  }
  t = r;
}

float read_single(ui::TEdit& edit, const ui::TFormatSettings& fs) {
  const std::u16string& text = edit.Text();
  double v;
  if (!TryStrToFloat(text, v, fs) || std::fabs(v) > std::numeric_limits<float>::max()) bad(text, edit);
  return float(v);
}

int32_t stage_of(const ui::TComboBox& choice, int32_t entry) {
  return int32_t(reinterpret_cast<intptr_t>(choice.Items.Objects(entry)));
}

void add_stage(ui::TComboBox& choice, const std::u16string& name, int32_t i) {
  choice.Items.Add(name, reinterpret_cast<void*>(intptr_t(i)));
}

void reselect_stage(ui::TComboBox& choice, int32_t i) {
  for (int32_t e = 0; e < choice.Items.Count(); ++e)
    if (stage_of(choice, e) == i) return choice.SetItemIndex(e);
}

void choose_stage(ui::TComboBox& choice, int32_t i) {
  for (int32_t e = 0; e < choice.Items.Count(); ++e)
    if (stage_of(choice, e) == i) return choice.Choose(e);
}

void choose_coefficient_file(ui::TEdit* edit) {
  if (auto name = choose_file(false, u"Файлы коэффициентов (*.dat)|*.dat")) edit->SetText(*name);
}

}  // namespace vexal::dialogs
