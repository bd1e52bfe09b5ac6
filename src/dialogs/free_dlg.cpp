// The free-standing blade stage dialog.
#include "dialogs/form_helpers.h"
#include "dialogs/number_text.h"
#include "dialogs/stage_dlg_parts.h"
#include "formats/text.h"
#include "vexal/errors.h"
#include "vexal/stage_dlgs.h"

using namespace vexal::ui;
using namespace vexal::dialogs;

namespace {

// The edits of the current stage into its scratch copy; nothing changes when one is not a number.
void keep_current(TCfgFreeDlg& d) {
  if (d.fCurStage < 0) return;
  TTmpStage t = d.TmpStages[size_t(d.fCurStage)];
  read_harmonics(*d.EdOrderHarm, t);
  t.LimStressResonance = read_single(*d.EdLimStressResonance, d.FS);
  t.LimStressStill = read_single(*d.EdLimStressStill, d.FS);
  const float in = read_single(*d.EdBIn, d.FS);
  const float out = read_single(*d.EdBOut, d.FS);
  d.TmpStages[size_t(d.fCurStage)] = t;
  d.TmpBIn[size_t(d.fCurStage)] = in;
  d.TmpBOut[size_t(d.fCurStage)] = out;
}

void show_stage(TCfgFreeDlg& d, int32_t i) {
  d.fCurStage = i;
  const TTmpStage& t = at(d.TmpStages, i);
  d.EdBIn->SetText(FloatToStr(d.TmpBIn[size_t(i)], d.FS));
  d.EdBOut->SetText(FloatToStr(d.TmpBOut[size_t(i)], d.FS));
  d.EdOrderHarm->SetText(harmonics_text(t));
  d.EdLimStressResonance->SetText(FloatToStr(t.LimStressResonance, d.FS));
  d.EdLimStressStill->SetText(FloatToStr(t.LimStressStill, d.FS));
}

}  // namespace

TCfgFreeDlg::TCfgFreeDlg(TComponent* AOwner) : TForm(AOwner) {
  Name = u"CfgFreeDlg";
  Caption = u"Свободные лопатки";
  BorderStyle = bsDialog;
  Position = poScreenCenter;
  ClientWidth = 360;
  ClientHeight = 360;
  label(this, this, u"Ступень : ", 20, 10, 120);
  CbxStage = put(make<TComboBox>(this, u"CbxStage"), this, 148, 10, 190);
  CbxStage->Style = csDropDownList;
  CbxStage->OnChange = [this](TObject* s) { TCfgFreeDlgCbxStageChange(this, s); };
  auto* st = group(this, this, u"GroupStage", u"Ступень", 8, 40, 344, 5 * kRow + 28);
  EdBIn = labelled(this, st, u"EdBIn", u"Угол  вх., град.", 12, 20, 128, 190);
  EdBOut = labelled(this, st, u"EdBOut", u"Угол  вых., град.", 12, 20 + kRow, 128, 190);
  EdOrderHarm = labelled(this, st, u"EdOrderHarm", u"Гармоники : ", 12, 20 + 2 * kRow, 128, 190);
  EdLimStressResonance =
      labelled(this, st, u"EdLimStressResonance", u"Доп. рез.", 12, 20 + 3 * kRow, 128, 190);
  EdLimStressStill = labelled(this, st, u"EdLimStressStill", u"Доп. cрыв.", 12, 20 + 4 * kRow, 128, 190);
  auto* all = group(this, this, u"GroupAll", u"Все ступени", 8, 206, 344, 3 * kRow + 28);
  EdB1 = labelled(this, all, u"EdB1", u"b1", 12, 20, 128, 190);
  EdB2 = labelled(this, all, u"EdB2", u"b2", 12, 20 + kRow, 128, 190);
  EdNmSnomFree = labelled(this, all, u"EdNmSnomFree", u"Ухода смещения", 12, 20 + 2 * kRow, 128, 152);
  BtnNmSnomFree = put(make<TButton>(this, u"BtnNmSnomFree"), all, 298, 20 + 2 * kRow - 1, 32, 23);
  BtnNmSnomFree->Caption = u"...";
  BtnNmSnomFree->OnClick = [this](TObject*) { choose_coefficient_file(EdNmSnomFree); };
  OKBtn = put(make<TButton>(this, u"OKBtn"), this, 186, 324, kBtnW, kBtnH);
  OKBtn->Caption = u"OK";
  OKBtn->Default = true;
  OKBtn->OnClick = [this](TObject* s) { TCfgFreeDlgOKBtnClick(this, s); };
  CancelBtn = put(make<TButton>(this, u"CancelBtn"), this, 272, 324, kBtnW, kBtnH);
  CancelBtn->Caption = u"Отмена";
  CancelBtn->Cancel = true;
  CancelBtn->ModalResult = mrCancel;
  OnShow = [this](TObject* s) { TCfgFreeDlgFormShow(this, s); };
}

VEXAL_API(TCfgFreeDlg*) TCfgFreeDlgCreate(TComponent* AOwner) {
  auto* d = new TCfgFreeDlg(AOwner);
  TCfgFreeDlgFormCreate(d, d);
  return d;
}

VEXAL_API(void) TCfgFreeDlgFormCreate(TCfgFreeDlg* self, TObject*) {
  self->FS = TFormatSettings{};
  self->fCurStage = -1;
}

VEXAL_API(void) TCfgFreeDlgFormShow(TCfgFreeDlg* self, TObject*) {
  if (self->fCurStage < 0 && self->CbxStage->Items.Count() > 0) self->CbxStage->Choose(0);
}

VEXAL_API(void) TCfgFreeDlgSetCfgZov(TCfgFreeDlg* self, TCfgZov* Cfg) { self->fCfgZov = Cfg; }

VEXAL_API(void) TCfgFreeDlgReadData(TCfgFreeDlg* self) {
  TCfgFreeDlg& d = *self;
  d.CbxStage->Items.Clear();
  d.CbxStage->SetItemIndex(-1);
  d.fCurStage = -1;
  if (!d.fCfgZov) return;
  const TCfgZov& c = *d.fCfgZov;
  for (int32_t i = 0; i < c.CountStage; ++i) {
    const TStage& s = at(c.Stages, i);
    stage_to_scratch(s, i, d.TmpStages[size_t(i)]);
    d.TmpBIn[size_t(i)] = s.BIn;
    d.TmpBOut[size_t(i)] = s.BOut;
    if (s.TypeStage == tsFree) add_stage(*d.CbxStage, s.NameStage, i);
  }
  d.EdB1->SetText(FloatToStr(c.b1, d.FS));
  d.EdB2->SetText(FloatToStr(c.b2, d.FS));
  d.EdNmSnomFree->SetText(vexal::formats::from_cp1251(c.NmSnomFree));
  if (d.CbxStage->Items.Count() > 0) {
    d.CbxStage->SetItemIndex(0);
    show_stage(d, stage_of(*d.CbxStage, 0));
  }
}

VEXAL_API(void) TCfgFreeDlgDataWrite(TCfgFreeDlg* self) {
  TCfgFreeDlg& d = *self;
  if (!d.fCfgZov) return;
  keep_current(d);
  const float b1 = read_single(*d.EdB1, d.FS);
  const float b2 = read_single(*d.EdB2, d.FS);
  TCfgZov& c = *d.fCfgZov;
  for (int32_t e = 0; e < d.CbxStage->Items.Count(); ++e) {
    const int32_t i = stage_of(*d.CbxStage, e);
    TStage& s = at(c.Stages, i);
    scratch_to_stage(d.TmpStages[size_t(i)], s);
    s.BIn = d.TmpBIn[size_t(i)];
    s.BOut = d.TmpBOut[size_t(i)];
  }
  c.b1 = b1;
  c.b2 = b2;
  c.NmSnomFree = vexal::formats::to_cp1251(d.EdNmSnomFree->Text());
}

VEXAL_API(void) TCfgFreeDlgOKBtnClick(TCfgFreeDlg* self, TObject*) {
  if (take_edits(*self, [&] { TCfgFreeDlgDataWrite(self); })) self->ModalResult = mrOk;
}

VEXAL_API(void) TCfgFreeDlgCbxStageChange(TCfgFreeDlg* self, TObject*) {
  TCfgFreeDlg& d = *self;
  const int32_t e = d.CbxStage->ItemIndex();
  if (!take_edits(d, [&] { keep_current(d); })) {
    reselect_stage(*d.CbxStage, d.fCurStage);
    return;
  }
  if (e >= 0) show_stage(d, stage_of(*d.CbxStage, e));
}
