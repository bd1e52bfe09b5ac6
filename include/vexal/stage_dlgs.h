// The stage dialogs the general configuration dialog opens with "К - ты...": the
// free-standing blade stages and the shrouded stages of a measurement configuration.
#pragma once
#include <array>
#include <string>

#include "vexal/cfg_zov.h"
#include "vexal/export.h"
#include "vexal/ui/format.h"
#include "vexal/ui/forms.h"

class TCfgFreeDlg;
class TCfgBandagDlg;

// Each is owned by AOwner when given. Before it is shown it is given a configuration
// (SetCfgZov, which must outlive the dialog's use of it) and fills itself from it
// (ReadData); OK writes the edits back and closes with OK. A text that is not a number is
// reported to the operator and keeps the dialog open.
VEXAL_API(TCfgFreeDlg*) TCfgFreeDlgCreate(vexal::ui::TComponent* AOwner);
VEXAL_API(void) TCfgFreeDlgFormCreate(TCfgFreeDlg* self, TObject* Sender);
VEXAL_API(void) TCfgFreeDlgFormShow(TCfgFreeDlg* self, TObject* Sender);
VEXAL_API(void) TCfgFreeDlgSetCfgZov(TCfgFreeDlg* self, TCfgZov* Cfg);
VEXAL_API(void) TCfgFreeDlgReadData(TCfgFreeDlg* self);
// Writes the edits into the configuration; a text that is not a number raises
// vexal::ConvertError before anything is written.
VEXAL_API(void) TCfgFreeDlgDataWrite(TCfgFreeDlg* self);
VEXAL_API(void) TCfgFreeDlgOKBtnClick(TCfgFreeDlg* self, TObject* Sender);
VEXAL_API(void) TCfgFreeDlgCbxStageChange(TCfgFreeDlg* self, TObject* Sender);

// ffs: the number format to use (the default one with a decimal point when null).
VEXAL_API(TCfgBandagDlg*)
TCfgBandagDlgCreate(vexal::ui::TComponent* AOwner, const vexal::ui::TFormatSettings* ffs);
VEXAL_API(void) TCfgBandagDlgFormCreate(TCfgBandagDlg* self, TObject* Sender);
VEXAL_API(void) TCfgBandagDlgFormShow(TCfgBandagDlg* self, TObject* Sender);
VEXAL_API(void) TCfgBandagDlgSetCfgZov(TCfgBandagDlg* self, TCfgZov* Cfg);
VEXAL_API(void) TCfgBandagDlgReadData(TCfgBandagDlg* self);
// As TCfgFreeDlgDataWrite.
VEXAL_API(void) TCfgBandagDlgWriteData(TCfgBandagDlg* self);
VEXAL_API(void) TCfgBandagDlgOKBtnClick(TCfgBandagDlg* self, TObject* Sender);
VEXAL_API(void) TCfgBandagDlgCbxStageChange(TCfgBandagDlg* self, TObject* Sender);
// The "..." buttons of the three coefficient files: the chosen name goes to the edit.
VEXAL_API(void) TCfgBandagDlgBtnPopravkClick(TCfgBandagDlg* self, TObject* Sender);
VEXAL_API(void) TCfgBandagDlgBtnSnomClick(TCfgBandagDlg* self, TObject* Sender);
VEXAL_API(void) TCfgBandagDlgBtnXnomClick(TCfgBandagDlg* self, TObject* Sender);

// "Свободные лопатки": per free-standing stage the inlet and outlet angles, the harmonics
// (orders separated by blanks) and the permissible stresses; b1, b2 and the drift file.
class VEXAL_CLASS TCfgFreeDlg : public vexal::ui::TForm {
 public:
  explicit TCfgFreeDlg(vexal::ui::TComponent* AOwner);

  vexal::ui::TComboBox* CbxStage;  // the free-standing stages; Objects hold the stage index
  vexal::ui::TEdit* EdBIn;
  vexal::ui::TEdit* EdBOut;
  vexal::ui::TEdit* EdOrderHarm;
  vexal::ui::TEdit* EdLimStressResonance;
  vexal::ui::TEdit* EdLimStressStill;
  vexal::ui::TEdit* EdB1;
  vexal::ui::TEdit* EdB2;
  vexal::ui::TEdit* EdNmSnomFree;
  vexal::ui::TButton* OKBtn;
  vexal::ui::TButton* CancelBtn;
  vexal::ui::TButton* BtnNmSnomFree;  // "..." of the file: the open dialog

  TCfgZov* fCfgZov = nullptr;            // not owned
  std::array<TTmpStage, 5> TmpStages{};  // the edits of every stage until OK
  std::array<float, 5> TmpBIn{}, TmpBOut{};
  int32_t fCurStage = -1;  // the stage the edits show
  vexal::ui::TFormatSettings FS;

  void SetCfgZov(TCfgZov* Cfg) { TCfgFreeDlgSetCfgZov(this, Cfg); }
  void ReadData() { TCfgFreeDlgReadData(this); }
  void DataWrite() { TCfgFreeDlgDataWrite(this); }
};

// "Бандажированные лопатки": per shrouded stage f1, the harmonics and the permissible
// stresses; the shroud coefficients f2 to h5 and the three coefficient files.
class VEXAL_CLASS TCfgBandagDlg : public vexal::ui::TForm {
 public:
  TCfgBandagDlg(vexal::ui::TComponent* AOwner, const vexal::ui::TFormatSettings& fs);

  vexal::ui::TComboBox* CbxStage;  // the shrouded stages; Objects hold the stage index
  vexal::ui::TEdit* EdF1;
  vexal::ui::TEdit* EdOrderHarm;
  vexal::ui::TEdit* EdLimStressResonance;
  vexal::ui::TEdit* EdLimStressStill;
  std::array<vexal::ui::TEdit*, 11> EdCoeff;  // f2, f3, f4, g1 .. g5, h1, h4, h5
  vexal::ui::TEdit* EdNmPopravk;
  vexal::ui::TButton* BtnPopravk;
  vexal::ui::TEdit* EdNmSnom;
  vexal::ui::TButton* BtnSnom;
  vexal::ui::TEdit* EdNmXnom;
  vexal::ui::TButton* BtnXnom;
  vexal::ui::TButton* OKBtn;
  vexal::ui::TButton* CancelBtn;

  TCfgZov* fCfgZov = nullptr;  // not owned
  std::array<TTmpStage, 5> TmpStages{};
  std::array<float, 5> TmpF1{};
  int32_t fCurStage = -1;
  vexal::ui::TFormatSettings FS;

  void SetCfgZov(TCfgZov* Cfg) { TCfgBandagDlgSetCfgZov(this, Cfg); }
  void ReadData() { TCfgBandagDlgReadData(this); }
  void WriteData() { TCfgBandagDlgWriteData(this); }
};
