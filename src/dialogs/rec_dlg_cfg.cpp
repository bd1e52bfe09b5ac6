// Moving a recording configuration into the recording dialog's controls and back.
#include <algorithm>
#include <cstdlib>

#include "config/available_ch.h"
#include "core/fp.h"
#include "dialogs/form_helpers.h"
#include "dialogs/rec_dlg_lists.h"
#include "platform/notice.h"
#include "vexal/cfg_rec.h"
#include "vexal/rec_dlg.h"

using namespace vexal::ui;
using namespace vexal::dialogs;
namespace chk = vexal::chk;

namespace {

TPair4rec& pair_of(TCfgRecBlade& c, int k) { return k == 0 ? c.Pair1 : c.Pair2; }

// Rows of the channel list: one per device channel, at most 32.
int device_rows() { return std::min<int>(vexal::AvailableCh, 32); }

std::u16string kind_name(uint16_t kind) { return sensor_name_dialog().CbxTypeSns->Items[kind]; }

uint16_t word_of(int64_t v) { return chk::narrow<uint16_t>(v); }

const char16_t* pair_group(int k) {
  return k == 0 ? u"Основная контрольная пара" : u"Дополнительная контрольная пара";
}

// A numbering choice: empty text is 0, other text must be a number of 0 to 65535.
uint16_t list_number(TComboBox& c, const std::u16string& what) {
  return c.Text().empty() ? 0 : uint16_t(int_field(c.Text(), 0, 65535, what, &c));
}

}  // namespace

VEXAL_API(void) TCfgRecDlgCfgRead(TCfgRecDlg* self, TCfgRecBlade*& Cfg) {
  TCfgRecBlade& c = *Cfg;
  self->LVChan->Clear();
  for (auto& p : self->Pair)
    for (auto* cb : {p.CbxRoot, p.CbxPeak, p.CbxTaho}) {
      cb->Items.Clear();
      cb->SetItemIndex(-1);
    }

  const int used = c.CountChannel & 0xFF;
  int r = 0;
  for (int s = 0; s < device_rows(); ++s) {
    TListItem& row = self->LVChan->Add();
    row.Caption = IntToStr(s + 1);
    const TCompLevel level = at(c.CompLevel, s);
    row.SubItems.Add(IntToStr(level.KU) + u"/" + IntToStr(level.KD));
    row.SubItems.Add(WithNumber(u"D", s + 1));
    row.SubItems.Add(kind_name(1));
    at(self->fCfgBld->CompLevel, s) = level;
    if (r < used && at(c.Channels, r) == s + 1) {
      row.Checked = true;
      row.SubItems.Set(1, at(c.SensorName, r));
      row.SubItems.Set(2, kind_name(at(c.TypeSensor, r)));
      for (auto& p : self->Pair)
        for (auto* cb : {p.CbxRoot, p.CbxPeak, p.CbxTaho}) cb->Items.Add(channel_caption(s + 1));
      for (int k = 0; k < 2; ++k) {
        if (pair_of(c, k).Root == s) self->Pair[k].CbxRoot->SetItemIndex(r);
        if (pair_of(c, k).Peak == s) self->Pair[k].CbxPeak->SetItemIndex(r);
      }
      ++r;
    }
  }

  for (int k = 0; k < 2; ++k) {
    const TPair4rec& p = pair_of(c, k);
    TRecPairControls& u = self->Pair[k];
    u.SkipIntEdit->SetText(IntToStr(p.Skip));
    u.CbxTaho->SetItemIndex(p.OrderChanTacho);
    u.IntEditTacho->SetText(IntToStr(p.divisorTacho));
    u.CbxDiametr->SetText(FloatToStrFixed(p.Diametr, 6, 1, self->FS));
    u.CbxScaleY->Checked = p.AutoScaleY;
    u.EdMaxY->SetText(FloatToStrFixed(p.MaxY, 5, 1, self->FS));
    u.EdMinY->SetText(FloatToStrFixed(p.MinY, 5, 1, self->FS));
    u.FloatEditShift->SetText(FloatToStr(p.ShiftTacho, self->FS));
  }

  self->EdFileName->SetText(c.FileName);
  self->EdFileName1->SetText(c.GateFileName ? *c.GateFileName : std::u16string());
  self->EdFileName2->SetText(c.PlayFileName);

  for (int i = 0; i < 8; ++i) {
    for (TComboBox* cb : {self->CbxBlade[size_t(i)], self->CbxImpuls[size_t(i)]}) {
      cb->Items.Clear();
      cb->SetItemIndex(-1);
      cb->SetText(u"");
    }
    for (int n = 1; n <= c.CountBlade; ++n) self->CbxBlade[size_t(i)]->Items.Add(IntToStr(n));
    for (int n = 1; n <= c.CountImpuls; ++n) self->CbxImpuls[size_t(i)]->Items.Add(IntToStr(n));
  }
  const int blades = std::min({int(c.CountBlade), int(c.CountImpuls), 8});
  for (int i = 0; i < blades; ++i) self->CbxBlade[size_t(i)]->SetText(IntToStr(at(c.OrderBlade, i)));
  const int marks = std::min(int(c.CountImpuls), 8);
  for (int i = 0; i < marks; ++i) self->CbxImpuls[size_t(i)]->SetText(IntToStr(at(c.Impuls, i)));
  self->CbxCountBlade->SetText(IntToStr(c.CountBlade));
  self->CbxCountImpuls->SetText(IntToStr(c.CountImpuls));

  self->Memo->SetText(c.Comm);
  self->RgScaleX->ItemIndex = c.AxisX ? 1 : 0;
  self->CbxSizeBuffer->SetItemIndex(c.SizeBuf);

  fill_automation_lists(*self);
  self->CbxAstart->SetItemIndex(c.Astart);
  self->CbxAstop->SetItemIndex(c.Astop);
  self->CbxMod->SetItemIndex(c.Incrmodule);

  self->TraceEd->SetText(IntToStr(c.Trace));
  self->FrIntEdit->SetText(IntToStr(vexal::fp::trunc_to<int64_t>(c.aFreq)));
}

namespace vexal::dialogs {

void write_rec_form(TCfgRecDlg* self, TCfgRecBlade& c, bool beep) {
  const auto& kinds = sensor_name_dialog().CbxTypeSns->Items;
  c.FileName = self->EdFileName->Text();
  if (c.GateFileName) *c.GateFileName = self->EdFileName1->Text();
  c.PlayFileName = self->EdFileName2->Text();

  int r = 0;
  for (int i = 0; i < self->LVChan->Count(); ++i) {
    const TListItem& row = self->LVChan->Item(i);
    if (!row.Checked) continue;
    at(c.Channels, r) = word_of(StrToInt(row.Caption));
    at(c.SensorName, r) = row.SubItems[1];
    at(c.TypeSensor, r) = word_of(kinds.IndexOf(row.SubItems[2]));
    ++r;
  }
  const int rows = device_rows();
  for (int i = 0; i < rows; ++i) at(c.CompLevel, i) = at(self->fCfgBld->CompLevel, i);
  c.CountChannel = word_of(int64_t(vexal::AvailableCh) * 256 + r);

  for (int s = 0; s < std::min(rows, self->LVChan->Count()); ++s) {
    const std::u16string caption = u"Кан.- " + self->LVChan->Item(s).Caption;
    for (int k = 0; k < 2; ++k) {
      if (self->Pair[k].CbxRoot->Text() == caption) pair_of(c, k).Root = uint16_t(s);
      if (self->Pair[k].CbxPeak->Text() == caption) pair_of(c, k).Peak = uint16_t(s);
    }
  }

  for (int k = 0; k < 2; ++k) {
    TPair4rec& p = pair_of(c, k);
    const TRecPairControls& u = self->Pair[k];
    // Without a selection (no channel checked) the tacho channel keeps its value, as the
    // root and tip sensors do.
    if (u.CbxTaho->ItemIndex() >= 0) p.OrderChanTacho = word_of(u.CbxTaho->ItemIndex());
    p.Skip = word_of(std::llabs(int64_t(StrToIntDef(u.SkipIntEdit->Text(), 0))));
    const int32_t divisor = StrToIntDef(u.IntEditTacho->Text(), 1);
    p.divisorTacho = uint16_t(divisor >= 1 && divisor <= 1000 ? divisor : 1);
    p.AutoScaleY = u.CbxScaleY->Checked;
    p.MinY = vexal::fp::to_single(StrToFloatDef(u.EdMinY->Text(), 0, self->FS));
    p.ShiftTacho = vexal::fp::to_single(std::max(0.0, StrToFloatDef(u.FloatEditShift->Text(), 0, self->FS)));
    if (k == 0) {
      double diameter = 0;
      if (!TryStrToFloat(u.CbxDiametr->Text(), diameter, self->FS))
        throw BadField(bad_value_text(pair_group(k) + std::u16string(u": Диам."), u.CbxDiametr->Text()),
                       u.CbxDiametr);
      p.Diametr = diameter;
      p.MaxY = vexal::fp::to_single(StrToFloatDef(u.EdMaxY->Text(), 50, self->FS));
    } else {
      p.Diametr = StrToFloatDef(u.CbxDiametr->Text(), 1000, self->FS);
      p.MaxY = vexal::fp::to_single(StrToFloatDef(u.EdMaxY->Text(), 0, self->FS));
    }
  }

  c.CountBlade =
      uint16_t(int_field(self->CbxCountBlade->Text(), 0, 65535, u"Число лопаток", self->CbxCountBlade));
  c.CountImpuls =
      uint16_t(int_field(self->CbxCountImpuls->Text(), 0, 65535, u"Число отм.", self->CbxCountImpuls));
  for (int i = 0; i < 8; ++i) {
    at(c.Impuls, i) = list_number(*self->CbxImpuls[size_t(i)], WithNumber(u"Отметка ", i + 1));
    at(c.OrderBlade, i) = list_number(*self->CbxBlade[size_t(i)], WithNumber(u"Лопатка ", i + 1));
  }

  c.Comm = self->Memo->Text();
  c.AxisX = self->RgScaleX->ItemIndex == 1;
  c.SizeBuf = word_of(self->CbxSizeBuffer->ItemIndex());
  c.Astop = word_of(self->CbxAstop->ItemIndex());
  c.Incrmodule = word_of(self->CbxMod->ItemIndex());
  c.Astart = word_of(self->CbxAstart->ItemIndex());
  const int32_t trace = StrToIntDef(self->TraceEd->Text(), 6);
  c.Trace = word_of(trace < 2 ? 1 : trace);
  c.aFreq = StrToFloatDef(self->FrIntEdit->Text(), 0, self->FS);
  if (beep) vexal::platform::beep();
}

}  // namespace vexal::dialogs

VEXAL_API(void) TCfgRecDlgCfgWrite(TCfgRecDlg* self, TCfgRecBlade*& Cfg) { write_rec_form(self, *Cfg, true); }
