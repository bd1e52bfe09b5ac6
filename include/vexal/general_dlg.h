// The general configuration dialog ("Настройка общая"): sensors, stages, sensor pairs, the
// blade numbering of each pair and the processing parameters of a measurement
// configuration, and the ".lfm" files they are opened from and saved to.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "vexal/cfg_zov.h"
#include "vexal/export.h"
#include "vexal/gates.h"
#include "vexal/stage_dlgs.h"
#include "vexal/ui/format.h"
#include "vexal/ui/forms.h"

class TCfgGeneralDlg;

// A new form owned by AOwner (when given). CofigZov is the address of the host's variable
// holding its configuration, CFGFile the host's configuration file name variable; they and
// Gts must outlive the form. The two stage dialogs are created with the same owner (owned
// by the form when there is none).
VEXAL_API(TCfgGeneralDlg*)
TCfgGeneralDlgCreate(TCfgZov** CofigZov, TAngleGates* Gts, std::u16string& CFGFile,
                     vexal::ui::TComponent* AOwner);

// Helpers.
VEXAL_API(void) TCfgGeneralDlgCfgRead(TCfgGeneralDlg* self, TCfgZov*& Cfg);
// A blade count, skip count or divisor that is not an integer raises vexal::ConvertError, a
// divisor outside 1 to 256 vexal::RangeError; what came before is written.
VEXAL_API(void) TCfgGeneralDlgCfgWrite(TCfgGeneralDlg* self, TCfgZov*& Cfg);
VEXAL_API(void) TCfgGeneralDlgCfgReadForBandag(TCfgGeneralDlg* self, TCfgZov*& Cfg, bool canmessage);
VEXAL_API(void) TCfgGeneralDlgCfgWriteForBandag(TCfgGeneralDlg* self, TCfgZov*& Cfg);
VEXAL_API(void) TCfgGeneralDlgCfgWriteForFree(TCfgGeneralDlg* self, TCfgZov*& Cfg);
// Index of the last sensor (pair) of the list with that name; 999 when there is none.
VEXAL_API(int32_t) TCfgGeneralDlgGetSensorByName(TCfgGeneralDlg* self, const std::u16string& Name);
VEXAL_API(int32_t) TCfgGeneralDlgGetIndexByName(TCfgGeneralDlg* self, const std::u16string& Name);
// Appends the indexes (as text) of the pairs of stage Name and returns how many there are.
VEXAL_API(int32_t)
TCfgGeneralDlgGetCountPairs(TCfgGeneralDlg* self, const std::u16string& Name,
                            std::vector<std::u16string>& PairsStage);
// The text with its first point (or, without one, its first comma) made the form's separator.
VEXAL_API(std::u16string) TCfgGeneralDlgPointorComma(TCfgGeneralDlg* self, const std::u16string& str);

// Event handlers.
#define VEXAL_GENERAL_DLG_HANDLER(Name) \
  VEXAL_API(void) TCfgGeneralDlg##Name(TCfgGeneralDlg* self, TObject* Sender);
VEXAL_GENERAL_DLG_HANDLER(FormCreate)
VEXAL_GENERAL_DLG_HANDLER(BtnAddSensorClick)
VEXAL_GENERAL_DLG_HANDLER(BtnChangeSensorClick)
VEXAL_GENERAL_DLG_HANDLER(BtnDelSensorClick)
VEXAL_GENERAL_DLG_HANDLER(LVSensorsSelectItem)
VEXAL_GENERAL_DLG_HANDLER(LVStageSelectItem)
VEXAL_GENERAL_DLG_HANDLER(LVPairsSelectItem)
VEXAL_GENERAL_DLG_HANDLER(BtnAddStageClick)
VEXAL_GENERAL_DLG_HANDLER(BtnChangeStageClick)
VEXAL_GENERAL_DLG_HANDLER(BtnDelStageClick)
VEXAL_GENERAL_DLG_HANDLER(BtnKfClick)
VEXAL_GENERAL_DLG_HANDLER(BtnAddPairClick)
VEXAL_GENERAL_DLG_HANDLER(BtnChangePairClick)
VEXAL_GENERAL_DLG_HANDLER(BtnDelPairClick)
VEXAL_GENERAL_DLG_HANDLER(CbxPairsChange)
VEXAL_GENERAL_DLG_HANDLER(EdBladeChange)
VEXAL_GENERAL_DLG_HANDLER(BtnChangeOrdBladeClick)
VEXAL_GENERAL_DLG_HANDLER(DivTIntEditChange)
VEXAL_GENERAL_DLG_HANDLER(CbxTypeStageChange)
VEXAL_GENERAL_DLG_HANDLER(CbxMethodChange)
VEXAL_GENERAL_DLG_HANDLER(BtnSourceClick)
VEXAL_GENERAL_DLG_HANDLER(BtnTargetClick)
VEXAL_GENERAL_DLG_HANDLER(BtnMessageClick)
VEXAL_GENERAL_DLG_HANDLER(BtnHolderClick)
VEXAL_GENERAL_DLG_HANDLER(BtnGatesClick)
VEXAL_GENERAL_DLG_HANDLER(BtnOpenClick)
VEXAL_GENERAL_DLG_HANDLER(BtnSaveClick)
VEXAL_GENERAL_DLG_HANDLER(BtnSaveAsClick)
VEXAL_GENERAL_DLG_HANDLER(OKBtnClick)
#undef VEXAL_GENERAL_DLG_HANDLER
VEXAL_API(void)
TCfgGeneralDlgFormClose(TCfgGeneralDlg* self, TObject* Sender, vexal::ui::TCloseAction& Action);
VEXAL_API(void)
TCfgGeneralDlgApplicationEvents1ShowHint(TCfgGeneralDlg* self, std::u16string& HintStr, bool& CanShow,
                                         vexal::ui::THintInfo& HintInfo);

class VEXAL_CLASS TCfgGeneralDlg : public vexal::ui::TForm {
 public:
  explicit TCfgGeneralDlg(vexal::ui::TComponent* AOwner);
  ~TCfgGeneralDlg() override;

  vexal::ui::TPageControl* PageControl1;
  // "Отметчики"
  vexal::ui::TListView* LVSensors;
  vexal::ui::TEdit* EdNmSensor;
  vexal::ui::TComboBox* CbxNmChan;
  vexal::ui::TComboBox* CbxTypeSensor;
  vexal::ui::TButton* BtnAddSensor;
  vexal::ui::TButton* BtnDelSensor;
  vexal::ui::TButton* BtnChangeSensor;
  vexal::ui::TLabel* UTSLabel;
  // "&Ступень"
  vexal::ui::TListView* LVStage;
  vexal::ui::TEdit* EdNameStage;
  vexal::ui::TEdit* EdCountBlade;
  vexal::ui::TUpDown* UdCountBlade;
  vexal::ui::TEdit* EdDiametr;
  vexal::ui::TEdit* EdResonance;
  vexal::ui::TEdit* EdKfSigma;
  vexal::ui::TComboBox* CbxTypeStage;
  vexal::ui::TLabel* LblInlet;
  vexal::ui::TRadioGroup* RgOrder;
  vexal::ui::TComboBox* CbxTaho;
  vexal::ui::TEdit* DivTIntEdit;
  vexal::ui::TUpDown* UdDivisor;
  vexal::ui::TButton* BtnAddStage;
  vexal::ui::TButton* BtnDelStage;
  vexal::ui::TButton* BtnChangeStage;
  vexal::ui::TButton* BtnKf;
  // "Пар&ы"
  vexal::ui::TListView* LVPairs;
  vexal::ui::TEdit* EdNamePair;
  vexal::ui::TComboBox* CbxRoot;
  vexal::ui::TComboBox* CbxPeak;
  vexal::ui::TComboBox* CbxNameStage;
  vexal::ui::TEdit* EdSkip;
  vexal::ui::TUpDown* UdSkip;
  vexal::ui::TEdit* EdBase;
  vexal::ui::TEdit* EdShift;
  vexal::ui::TEdit* EdAngle;
  vexal::ui::TButton* BtnAddPair;
  vexal::ui::TButton* BtnDelPair;
  vexal::ui::TButton* BtnChangePair;
  // "Нумерация"
  vexal::ui::TComboBox* CbxPairs;
  vexal::ui::TListView* LVOrdBlade;
  vexal::ui::TEdit* EdBlade;
  vexal::ui::TUpDown* UdBlade;
  vexal::ui::TEdit* EdOrdBlade;
  vexal::ui::TUpDown* UdOrdBlade;
  vexal::ui::TButton* BtnChangeOrdBlade;
  // "Дополнительно"
  vexal::ui::TComboBox* CbxMode;
  vexal::ui::TEdit* EdLoTaho;
  vexal::ui::TEdit* EdHiTaho;
  vexal::ui::TEdit* EdLoAmpl;
  vexal::ui::TEdit* EdHiAmpl;
  vexal::ui::TEdit* EdThNumPoint;
  vexal::ui::TEdit* EdMgNumPoint;
  vexal::ui::TCheckBox* ChbThNumPoint;
  vexal::ui::TCheckBox* ChbMgNumPoint;
  vexal::ui::TLabel* LblInterval;
  vexal::ui::TEdit* EddN;
  vexal::ui::TComboBox* CbxMethod;
  vexal::ui::TEdit* EdRangeFrom;
  vexal::ui::TEdit* EdRangeTo;
  vexal::ui::TEdit* EdSource;
  vexal::ui::TButton* BtnSource;
  vexal::ui::TEdit* EdTarget;
  vexal::ui::TButton* BtnTarget;
  vexal::ui::TEdit* EdMessage;
  vexal::ui::TButton* BtnMessage;
  vexal::ui::TEdit* EdHolder;
  vexal::ui::TButton* BtnHolder;
  vexal::ui::TEdit* EdGates;
  vexal::ui::TButton* BtnGates;
  vexal::ui::TCheckBox* ChbUseGates;
  vexal::ui::TLabel* LblGates;
  // Under the pages
  vexal::ui::TButton* OKBtn;
  vexal::ui::TButton* CancelBtn;
  vexal::ui::TButton* BtnOpen;
  vexal::ui::TButton* BtnSave;
  vexal::ui::TButton* BtnSaveAs;
  vexal::ui::TApplicationEvents* ApplicationEvents1;

  // One blade numbering per pair, in the order of the pair list (blade numbers from 1).
  std::array<std::unique_ptr<vexal::ui::TStrings>, 17> OrdBladeList;
  TCfgZov** fConfigZov = nullptr;
  std::u16string* FileNameCfg = nullptr;
  TAngleGates* fGates = nullptr;
  TCfgBandagDlg* CfgBandagDlg = nullptr;
  TCfgFreeDlg* CfgFreeDlg = nullptr;
  vexal::ui::TFormatSettings FS;

  void CfgRead(TCfgZov*& Cfg) { TCfgGeneralDlgCfgRead(this, Cfg); }
  void CfgWrite(TCfgZov*& Cfg) { TCfgGeneralDlgCfgWrite(this, Cfg); }
  void CfgReadForBandag(TCfgZov*& Cfg, bool canmessage) {
    TCfgGeneralDlgCfgReadForBandag(this, Cfg, canmessage);
  }
  void CfgWriteForBandag(TCfgZov*& Cfg) { TCfgGeneralDlgCfgWriteForBandag(this, Cfg); }
  void CfgWriteForFree(TCfgZov*& Cfg) { TCfgGeneralDlgCfgWriteForFree(this, Cfg); }
  int32_t GetSensorByName(const std::u16string& Name) { return TCfgGeneralDlgGetSensorByName(this, Name); }
  int32_t GetIndexByName(const std::u16string& Name) { return TCfgGeneralDlgGetIndexByName(this, Name); }
  int32_t GetCountPairs(const std::u16string& Name, std::vector<std::u16string>& PairsStage) {
    return TCfgGeneralDlgGetCountPairs(this, Name, PairsStage);
  }
  std::u16string PointorComma(const std::u16string& str) { return TCfgGeneralDlgPointorComma(this, str); }

  bool fOwnsStageDlgs = false;  // the stage dialogs had no owner to go with
};
