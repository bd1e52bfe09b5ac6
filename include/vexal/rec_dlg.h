// The recording configuration dialog: channels, sensor names, the two control pairs, the
// numbering, the start/stop automation and the scales of a recording configuration.
#pragma once
#include <array>
#include <string>

#include "vexal/cfg_rec.h"
#include "vexal/export.h"
#include "vexal/gates.h"
#include "vexal/ui/format.h"
#include "vexal/ui/forms.h"

class TCfgRecDlg;

// A new form owned by AOwner (when given), holding its own recording configuration bound
// to Gts and the caller's gate file name variable; both must outlive the form.
VEXAL_API(TCfgRecDlg*)
TCfgRecDlgCreate(TAngleGates* Gts, std::u16string* GtsFilename, vexal::ui::TComponent* AOwner);
// Fills the controls from Cfg.
VEXAL_API(void) TCfgRecDlgCfgRead(TCfgRecDlg* self, TCfgRecBlade*& Cfg);
// Writes the controls into Cfg and beeps. A count, or the main pair's diameter, that is not
// a number raises vexal::ConvertError; the fields before it are already written.
VEXAL_API(void) TCfgRecDlgCfgWrite(TCfgRecDlg* self, TCfgRecBlade*& Cfg);
VEXAL_API(void) TCfgRecDlgFormCreate(TCfgRecDlg* self, TObject* Sender);
VEXAL_API(void) TCfgRecDlgFormShow(TCfgRecDlg* self, TObject* Sender);
// Writes the form into its configuration, loads the gate file into the gate set (a missing
// file is reported unless fflgAuto) and closes the form with OK.
VEXAL_API(void) TCfgRecDlgOKBtnClick(TCfgRecDlg* self, TObject* Sender);
VEXAL_API(void) TCfgRecDlgBtnFileClick(TCfgRecDlg* self, TObject* Sender);
VEXAL_API(void) TCfgRecDlgBtnFile1Click(TCfgRecDlg* self, TObject* Sender);
VEXAL_API(void) TCfgRecDlgBtnFile2Click(TCfgRecDlg* self, TObject* Sender);
// Loads a chosen ".rbd" file into the form; load errors pass out and the form keeps its values.
VEXAL_API(void) TCfgRecDlgBtnOpenClick(TCfgRecDlg* self, TObject* Sender);
// Saves under the name in the caption; without one the save fails with a file error.
VEXAL_API(void) TCfgRecDlgBtnSaveClick(TCfgRecDlg* self, TObject* Sender);
VEXAL_API(void) TCfgRecDlgBtnSaveAsClick(TCfgRecDlg* self, TObject* Sender);
VEXAL_API(void) TCfgRecDlgCbxCountImpulsChange(TCfgRecDlg* self, TObject* Sender);
VEXAL_API(void) TCfgRecDlgCbxCountBladeChange(TCfgRecDlg* self, TObject* Sender);
VEXAL_API(void) TCfgRecDlgLVChanClick(TCfgRecDlg* self, TObject* Sender);
VEXAL_API(void) TCfgRecDlgBtnEditClick(TCfgRecDlg* self, TObject* Sender);
VEXAL_API(void)
TCfgRecDlgApplicationEvents1ShowHint(TCfgRecDlg* self, std::u16string& HintStr, bool& CanShow,
                                     vexal::ui::THintInfo& HintInfo);

// The controls of one control pair ("Основная контрольная пара" is pair 1).
struct TRecPairControls {
  vexal::ui::TGroupBox* Group;
  vexal::ui::TComboBox* CbxRoot;
  vexal::ui::TComboBox* CbxPeak;
  vexal::ui::TComboBox* CbxTaho;
  vexal::ui::TEdit* SkipIntEdit;
  vexal::ui::TEdit* IntEditTacho;
  vexal::ui::TComboBox* CbxDiametr;
  vexal::ui::TEdit* FloatEditShift;
  vexal::ui::TGroupBox* GroupScaleY;
  vexal::ui::TCheckBox* CbxScaleY;
  vexal::ui::TEdit* EdMinY;
  vexal::ui::TEdit* EdMaxY;
};

class VEXAL_CLASS TCfgRecDlg : public vexal::ui::TForm {
 public:
  explicit TCfgRecDlg(vexal::ui::TComponent* AOwner);
  ~TCfgRecDlg() override;

  vexal::ui::TPageControl* PageControl1;
  vexal::ui::TLabeledEdit* EdFileName;  // "Файлы": the record file, read-only
  vexal::ui::TButton* BtnFile;
  vexal::ui::TLabeledEdit* EdFileName1;  // the gate file
  vexal::ui::TButton* BtnFile1;
  vexal::ui::TLabeledEdit* EdFileName2;  // the replay file
  vexal::ui::TButton* BtnFile2;
  vexal::ui::TListView* LVChan;  // "Каналы"
  vexal::ui::TButton* BtnEdit;
  TRecPairControls Pair[2];  // "Пары"
  vexal::ui::TComboBox* CbxCountImpuls;
  std::array<vexal::ui::TComboBox*, 8> CbxImpuls;
  vexal::ui::TComboBox* CbxCountBlade;
  std::array<vexal::ui::TComboBox*, 8> CbxBlade;
  vexal::ui::TComboBox* CbxSizeBuffer;  // "Старт-Стор"
  vexal::ui::TComboBox* CbxAstart;
  vexal::ui::TComboBox* CbxAstop;
  vexal::ui::TComboBox* CbxMod;
  vexal::ui::TEdit* TraceEd;
  vexal::ui::TRadioGroup* RgScaleX;  // "Шкалы": "Лопатки", "Отметки"
  vexal::ui::TGroupBox* GroupSignal;
  vexal::ui::TEdit* FrIntEdit;
  vexal::ui::TLabel* LblComm;
  vexal::ui::TMemo* Memo;
  vexal::ui::TButton* OKBtn;
  vexal::ui::TButton* CancelBtn;
  vexal::ui::TButton* BtnSaveAs;
  vexal::ui::TButton* BtnOpen;
  vexal::ui::TButton* BtnSave;
  vexal::ui::TApplicationEvents* ApplicationEvents1;

  TCfgRecBlade* fCfgBld = nullptr;  // owned
  TAngleGates* fGts = nullptr;
  std::u16string* fGtsFilename = nullptr;
  bool fflgAuto = false;
  vexal::ui::TFormatSettings FS;

  static TCfgRecDlg* Create(TAngleGates* Gts, std::u16string* GtsFilename, vexal::ui::TComponent* AOwner) {
    return TCfgRecDlgCreate(Gts, GtsFilename, AOwner);
  }
  void CfgRead(TCfgRecBlade*& Cfg) { TCfgRecDlgCfgRead(this, Cfg); }
  void CfgWrite(TCfgRecBlade*& Cfg) { TCfgRecDlgCfgWrite(this, Cfg); }
};
