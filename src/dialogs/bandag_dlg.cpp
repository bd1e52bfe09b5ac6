// The shrouded stage dialog.
#include "dialogs/form_helpers.h"
#include "dialogs/number_text.h"
#include "dialogs/stage_dlg_parts.h"
#include "formats/text.h"
#include "vexal/errors.h"
#include "vexal/stage_dlgs.h"

using namespace vexal::ui;
using namespace vexal::dialogs;

namespace {

constexpr float TCfgZov::*kCoeffs[11] = {&TCfgZov::f2, &TCfgZov::f3, &TCfgZov::f4, &TCfgZov::g1,
                                         &TCfgZov::g2, &TCfgZov::g3, &TCfgZov::g4, &TCfgZov::g5,
                                         &TCfgZov::h1, &TCfgZov::h4, &TCfgZov::h5};
const char16_t* const kCoeffNames[11] = {u"f2", u"f3", u"f4", u"g1", u"g2", u"g3",
                                         u"g4", u"g5", u"h1", u"h4", u"h5"};

TButton* file_button(TCfgBandagDlg* f, TControl* g, const char16_t* name, int t,
                     void(VEXAL_STDCALL* h)(TCfgBandagDlg*, TObject*)) {
  auto* b = put(make<TButton>(f, name), g, 400, t - 1, 32, 23);
  b->Caption = u"...";
  b->OnClick = [f, h](TObject* s) { h(f, s); };
  return b;
}

void keep_current(TCfgBandagDlg& d) {
  if (d.fCurStage < 0) return;
  TTmpStage t = d.TmpStages[size_t(d.fCurStage)];
  read_harmonics(*d.EdOrderHarm, t);
  t.LimStressResonance = read_single(*d.EdLimStressResonance, d.FS);
  t.LimStressStill = read_single(*d.EdLimStressStill, d.FS);
  const float f1 = read_single(*d.EdF1, d.FS);
  d.TmpStages[size_t(d.fCurStage)] = t;
  d.TmpF1[size_t(d.fCurStage)] = f1;
}

void show_stage(TCfgBandagDlg& d, int32_t i) {
  d.fCurStage = i;
  const TTmpStage& t = at(d.TmpStages, i);
  d.EdF1->SetText(FloatToStr(d.TmpF1[size_t(i)], d.FS));
  d.EdOrderHarm->SetText(harmonics_text(t));
  d.EdLimStressResonance->SetText(FloatToStr(t.LimStressResonance, d.FS));
  d.EdLimStressStill->SetText(FloatToStr(t.LimStressStill, d.FS));
}

}  // namespace

TCfgBandagDlg::TCfgBandagDlg(TComponent* AOwner, const TFormatSettings& fs) : TForm(AOwner), FS(fs) {
  Name = u"CfgBandagDlg";
  Caption = u"Бандажированные лопатки";
  BorderStyle = bsDialog;
  Position = poScreenCenter;
  ClientWidth = 460;
  ClientHeight = 472;
  label(this, this, u"Ступень : ", 20, 10, 120);
  CbxStage = put(make<TComboBox>(this, u"CbxStage"), this, 148, 10, 200);
  CbxStage->Style = csDropDownList;
  CbxStage->OnChange = [this](TObject* s) { TCfgBandagDlgCbxStageChange(this, s); };
  auto* st = group(this, this, u"GroupStage", u"Ступень", 8, 40, 444, 4 * kRow + 28);
  EdF1 = labelled(this, st, u"EdF1", u"f1, мм", 12, 20, 128, 200);
  EdOrderHarm = labelled(this, st, u"EdOrderHarm", u"Гармоники : ", 12, 20 + kRow, 128, 200);
  EdLimStressResonance =
      labelled(this, st, u"EdLimStressResonance", u"Доп. рез.", 12, 20 + 2 * kRow, 128, 200);
  EdLimStressStill = labelled(this, st, u"EdLimStressStill", u"Доп. cрыв.", 12, 20 + 3 * kRow, 128, 200);
  // The eleven shroud coefficients in three columns.
  auto* co = group(this, this, u"GroupCoeff", u"Коэффициенты бандажа", 8, 180, 444, 4 * kRow + 28);
  for (size_t k = 0; k < EdCoeff.size(); ++k)
    EdCoeff[k] = labelled(this, co, u"Ed" + std::u16string(kCoeffNames[k]), kCoeffNames[k],
                          12 + int(k % 3) * 144, 20 + int(k / 3) * kRow, 30, 100);
  auto* fi = group(this, this, u"GroupFiles", u"Файлы коэффициентов", 8, 320, 444, 3 * kRow + 28);
  EdNmPopravk = labelled(this, fi, u"EdNmPopravk", u"Поправочных к-тов", 12, 20, 128, 256);
  BtnPopravk = file_button(this, fi, u"BtnPopravk", 20, TCfgBandagDlgBtnPopravkClick);
  EdNmSnom = labelled(this, fi, u"EdNmSnom", u"Ухода смещения", 12, 20 + kRow, 128, 256);
  BtnSnom = file_button(this, fi, u"BtnSnom", 20 + kRow, TCfgBandagDlgBtnSnomClick);
  EdNmXnom = labelled(this, fi, u"EdNmXnom", u"Пред. отклонения", 12, 20 + 2 * kRow, 128, 256);
  BtnXnom = file_button(this, fi, u"BtnXnom", 20 + 2 * kRow, TCfgBandagDlgBtnXnomClick);
  OKBtn = put(make<TButton>(this, u"OKBtn"), this, 286, 438, kBtnW, kBtnH);
  OKBtn->Caption = u"OK";
  OKBtn->Default = true;
  OKBtn->OnClick = [this](TObject* s) { TCfgBandagDlgOKBtnClick(this, s); };
  CancelBtn = put(make<TButton>(this, u"CancelBtn"), this, 372, 438, kBtnW, kBtnH);
  CancelBtn->Caption = u"Отмена";
  CancelBtn->Cancel = true;
  CancelBtn->ModalResult = mrCancel;
  OnShow = [this](TObject* s) { TCfgBandagDlgFormShow(this, s); };
}

VEXAL_API(TCfgBandagDlg*) TCfgBandagDlgCreate(TComponent* AOwner, const TFormatSettings* ffs) {
  auto* d = new TCfgBandagDlg(AOwner, ffs ? *ffs : TFormatSettings{});
  TCfgBandagDlgFormCreate(d, d);
  return d;
}

VEXAL_API(void) TCfgBandagDlgFormCreate(TCfgBandagDlg* self, TObject*) { self->fCurStage = -1; }

VEXAL_API(void) TCfgBandagDlgFormShow(TCfgBandagDlg* self, TObject*) {
  if (self->fCurStage < 0 && self->CbxStage->Items.Count() > 0) self->CbxStage->Choose(0);
}

VEXAL_API(void) TCfgBandagDlgSetCfgZov(TCfgBandagDlg* self, TCfgZov* Cfg) { self->fCfgZov = Cfg; }

VEXAL_API(void) TCfgBandagDlgReadData(TCfgBandagDlg* self) {
  TCfgBandagDlg& d = *self;
  d.CbxStage->Items.Clear();
  d.CbxStage->SetItemIndex(-1);
  d.fCurStage = -1;
  if (!d.fCfgZov) return;
  const TCfgZov& c = *d.fCfgZov;
  for (int32_t i = 0; i < c.CountStage; ++i) {
    const TStage& s = at(c.Stages, i);
    stage_to_scratch(s, i, d.TmpStages[size_t(i)]);
    d.TmpF1[size_t(i)] = s.f1;
    if (s.TypeStage == tsBandag) add_stage(*d.CbxStage, s.NameStage, i);
  }
  for (size_t k = 0; k < d.EdCoeff.size(); ++k) d.EdCoeff[k]->SetText(FloatToStr(c.*kCoeffs[k], d.FS));
  d.EdNmPopravk->SetText(vexal::formats::from_cp1251(c.NmPopravk));
  d.EdNmSnom->SetText(vexal::formats::from_cp1251(c.NmSnom));
  d.EdNmXnom->SetText(vexal::formats::from_cp1251(c.NmXnom));
  if (d.CbxStage->Items.Count() > 0) {
    d.CbxStage->SetItemIndex(0);
    show_stage(d, stage_of(*d.CbxStage, 0));
  }
}

VEXAL_API(void) TCfgBandagDlgWriteData(TCfgBandagDlg* self) {
  TCfgBandagDlg& d = *self;
  if (!d.fCfgZov) return;
  keep_current(d);
  float coeff[11];
  for (size_t k = 0; k < d.EdCoeff.size(); ++k) coeff[k] = read_single(*d.EdCoeff[k], d.FS);
  TCfgZov& c = *d.fCfgZov;
  for (int32_t e = 0; e < d.CbxStage->Items.Count(); ++e) {
    const int32_t i = stage_of(*d.CbxStage, e);
    TStage& s = at(c.Stages, i);
    scratch_to_stage(d.TmpStages[size_t(i)], s);
    s.f1 = d.TmpF1[size_t(i)];
  }
  for (size_t k = 0; k < d.EdCoeff.size(); ++k) c.*kCoeffs[k] = coeff[k];
  c.NmPopravk = vexal::formats::to_cp1251(d.EdNmPopravk->Text());
  c.NmSnom = vexal::formats::to_cp1251(d.EdNmSnom->Text());
  c.NmXnom = vexal::formats::to_cp1251(d.EdNmXnom->Text());
}

VEXAL_API(void) TCfgBandagDlgOKBtnClick(TCfgBandagDlg* self, TObject*) {
  if (take_edits(*self, [&] { TCfgBandagDlgWriteData(self); })) self->ModalResult = mrOk;
}

VEXAL_API(void) TCfgBandagDlgCbxStageChange(TCfgBandagDlg* self, TObject*) {
  TCfgBandagDlg& d = *self;
  const int32_t e = d.CbxStage->ItemIndex();
  if (!take_edits(d, [&] { keep_current(d); })) {
    reselect_stage(*d.CbxStage, d.fCurStage);
    return;
  }
  if (e >= 0) show_stage(d, stage_of(*d.CbxStage, e));
}

VEXAL_API(void) TCfgBandagDlgBtnPopravkClick(TCfgBandagDlg* self, TObject*) {
  choose_coefficient_file(self->EdNmPopravk);
}
VEXAL_API(void) TCfgBandagDlgBtnSnomClick(TCfgBandagDlg* self, TObject*) {
  choose_coefficient_file(self->EdNmSnom);
}
VEXAL_API(void) TCfgBandagDlgBtnXnomClick(TCfgBandagDlg* self, TObject*) {
  choose_coefficient_file(self->EdNmXnom);
}
