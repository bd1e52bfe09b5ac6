// A host on Windows shows the library's forms as real windows; an operator, played by
// messages sent to the controls, fills them in, and the configuration read back must hold
// what was entered. Every form and page is saved as a picture (argv[1]: the directory).
#include <cmath>
#include <memory>
#include <string>

#include "font_scale.h"
#include "hints.h"
#include "keyboard_runs.h"
#include "operator.h"
#include "page_rounds.h"

namespace {

using namespace gui;

void sensor_name() {
  std::unique_ptr<TDlgSensorName> d(TDlgSensorNameCreate(nullptr));
  steps = {shown(d.get()), [&] {
             picture(hwnd_of(d.get()), "sensor_name");
             type(d->EdSnsNm, L"Оборотный 1");
             choose(d->CbxTypeSns, 4);
             click(d->OKBtn);
             return true;
           }};
  CHECK(d->ShowModal() == vexal::ui::mrOk);
  CHECK(d->EdSnsNm->Text() == u"Оборотный 1");
  CHECK(d->CbxTypeSns->ItemIndex() == 4);
  CHECK(d->Handle == nullptr);  // the window went with the modal run

  // The keys of the default and the cancel button: Escape leaves with Cancel, Enter with OK.
  for (auto [key, result] : {std::pair{VK_ESCAPE, vexal::ui::mrCancel}, {VK_RETURN, vexal::ui::mrOk}}) {
    steps = {shown(d.get()), [&, key = key] {
               SetFocus(hwnd_of(d->EdSnsNm));
               PostMessageW(hwnd_of(d->EdSnsNm), WM_KEYDOWN, key, 0);
               return true;
             }};
    CHECK(d->ShowModal() == result);
  }
}

// The sensor-name dialog by keyboard alone: what is typed first lands in the name, Tab goes on
// to the kind, Down chooses the next kind, and Enter leaves with OK.
void sensor_name_by_keyboard() {
  std::unique_ptr<TDlgSensorName> d(TDlgSensorNameCreate(nullptr));
  TDlgSensorName* f = d.get();
  steps = {shown(f),
           typed(f, "Rotor 2"),
           [f] {
             CHECK(focused(f) == f->EdSnsNm);
             return true;
           },
           keys(f, "Tab"),
           [f] {
             CHECK(focused(f) == f->CbxTypeSns);
             return true;
           },
           keys(f, "Down Return")};
  CHECK(d->ShowModal() == vexal::ui::mrOk);
  CHECK(d->EdSnsNm->Text() == u"Rotor 2");
  if (d->EdSnsNm->Text() != u"Rotor 2")
    std::printf("typed: %ls\n", reinterpret_cast<const wchar_t*>(d->EdSnsNm->Text().c_str()));
  CHECK(d->CbxTypeSns->ItemIndex() == 1);
}

void header() {
  std::unique_ptr<THeadForm> d(THeadFormCreate(nullptr));
  d->Memo1->SetText(u"RecBld\r\nКаналов: 4\r\nИспытание: ступень 3");
  steps = {shown(d.get()), [&] {
             picture(hwnd_of(d.get()), "header");
             CHECK(!(GetWindowLongW(hwnd_of(d.get()), GWL_STYLE) & WS_THICKFRAME));  // a fixed size
             SendMessageW(hwnd_of(d->Memo1), WM_CHAR, L'x', 0);  // read-only: typing changes nothing
             PostMessageW(hwnd_of(d.get()), WM_CLOSE, 0, 0);
             return true;
           }};
  CHECK(d->ShowModal() == vexal::ui::mrCancel);
  CHECK(d->Memo1->Text() == u"RecBld\r\nКаналов: 4\r\nИспытание: ступень 3");
}

void splash() {
  vexal::ui::TForm main(nullptr);
  main.Caption = u"Главная форма";
  main.ClientWidth = 320;
  main.ClientHeight = 120;
  const auto start = std::chrono::steady_clock::now();
  TGreetPicture* g = TGreetPictureCreate(&main);
  HWND h = hwnd_of(g);
  CHECK(h && IsWindowVisible(h));
  CHECK(GetWindowLongW(h, GWL_EXSTYLE) & WS_EX_TOPMOST);
  CHECK(!(GetWindowLongW(h, GWL_STYLE) & WS_CAPTION));
  picture(h, "splash");
  CHECK(!main.Visible());
  MSG m;
  while (!main.Visible() && std::chrono::steady_clock::now() - start < std::chrono::seconds(20) &&
         GetMessageW(&m, nullptr, 0, 0))
    DispatchMessageW(&m);
  const auto waited = std::chrono::steady_clock::now() - start;
  CHECK(main.Visible());  // the splash closed itself (and destroyed itself) after its interval
  CHECK(!IsWindow(h));
  CHECK(waited >= std::chrono::milliseconds(900));
  CHECK(main.Handle && IsWindowVisible(hwnd_of(&main)));
}

void recording() {
  vexal::SetAvailableCh(8);
  std::unique_ptr<TAngleGates> gates(TAngleGatesCreate(u""));
  std::u16string gate_file = u"Z:\\nonexistent\\none.gts";
  std::unique_ptr<TCfgRecDlg> d(TCfgRecDlgCreate(gates.get(), &gate_file, nullptr));
  wchar_t full[MAX_PATH];
  GetFullPathNameW(L"прогон 7.bld", MAX_PATH, full, nullptr);
  const std::wstring replay = full;
  CloseHandle(CreateFileW(full, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  TCfgRecDlg* f = d.get();
  steps = {shown(f)};
  pages_pictured(f, f->PageControl1, "recording");
  steps.push_back([f] {
    show_page(f->PageControl1, 1);
    for (int row = 0; row < 8; ++row) check_row(f->LVChan, row, row == 0 || row == 2 || row == 5);
    show_page(f->PageControl1, 2);
    choose(f->Pair[0].CbxRoot, 1);  // "Кан.- 3"
    choose(f->Pair[0].CbxPeak, 2);  // "Кан.- 6"
    type(f->Pair[0].SkipIntEdit, L"3");
    click(f->Pair[0].CbxScaleY);
    type(f->Pair[1].CbxDiametr, L"750.5");
    notify(hwnd_of(f->Pair[1].CbxDiametr), CBN_EDITCHANGE);
    show_page(f->PageControl1, 3);
    choose(f->CbxSizeBuffer, 3);
    type(f->TraceEd, L"0");
    show_page(f->PageControl1, 4);
    type(f->Memo, L"Прогон 7: ступень 3");
    show_page(f->PageControl1, 0);
    click(f->BtnFile2);  // the replay file is chosen in the system's open dialog
    return true;
  });
  steps.push_back([f, &replay] {
    HWND box = message_box(hwnd_of(f));
    if (!box) return false;
    picture(box, "recording_open_replay");
    SendMessageW(GetDlgItem(box, 0x47C), WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(replay.c_str()));  // its name box
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
    return true;
  });
  steps.push_back([f] { return !message_box(hwnd_of(f)); });
  // "Отметки" of the X scale: the second radio button after the group's frame.
  steps.push_back([f] {
    show_page(f->PageControl1, 4);
    HWND frame = hwnd_of(f->RgScaleX), radio = GetWindow(frame, GW_HWNDFIRST);
    for (; radio; radio = GetWindow(radio, GW_HWNDNEXT)) {
      wchar_t t[32];
      GetWindowTextW(radio, t, 32);
      if (std::wstring(t) == L"Отметки") break;
    }
    CHECK(radio != nullptr);
    if (radio) SendMessageW(radio, BM_CLICK, 0, 0);
    picture(hwnd_of(f), "recording_filled_5");
    show_page(f->PageControl1, 2);
    picture(hwnd_of(f), "recording_filled_3");
    type(f->Pair[0].CbxDiametr, L"метр");
    notify(hwnd_of(f->Pair[0].CbxDiametr), CBN_EDITCHANGE);
    click(f->OKBtn);
    return true;
  });
  // A diameter that is not a number: the error is told in a box owned by the form, which stays
  // open for the operator to put it right.
  steps.push_back(answer_box([f] { return hwnd_of(f); }, IDOK, "recording_not_a_number"));
  steps.push_back([f] {
    CHECK(f->Handle && IsWindowVisible(hwnd_of(f)));
    type(f->Pair[0].CbxDiametr, L"1000.0");
    notify(hwnd_of(f->Pair[0].CbxDiametr), CBN_EDITCHANGE);
    click(f->OKBtn);
    return true;
  });
  // No gate file: the form says so in a box of its own before it closes.
  steps.push_back(answer_box([f] { return hwnd_of(f); }, IDOK, "recording_no_gates"));
  CHECK(d->ShowModal() == vexal::ui::mrOk);

  const TCfgRecBlade& c = *d->fCfgBld;
  CHECK((c.CountChannel & 0xFF) == 3);
  CHECK(c.CountChannel >> 8 == 8);
  CHECK(c.Channels[0] == 1 && c.Channels[1] == 3 && c.Channels[2] == 6);
  CHECK(c.Pair1.Root == 2 && c.Pair1.Peak == 5);
  CHECK(c.Pair1.Skip == 3);
  CHECK(c.Pair1.AutoScaleY);
  CHECK(std::fabs(c.Pair2.Diametr - 750.5) < 1e-3);
  CHECK(c.SizeBuf == 3);
  CHECK(c.Trace == 1);
  CHECK(c.AxisX);
  CHECK(c.Comm == u"Прогон 7: ступень 3");
  CHECK(c.PlayFileName == std::u16string(replay.begin(), replay.end()));
  if (c.PlayFileName != std::u16string(replay.begin(), replay.end()))
    std::printf("replay file: %ls\n", reinterpret_cast<const wchar_t*>(c.PlayFileName.c_str()));
  DeleteFileW(full);
}

void general() {
  std::unique_ptr<TAngleGates> gates(TAngleGatesCreate(u""));
  TCfgZov* cfg = TCfgZOVCreate("@ZOV");
  cfg->InitDefault();
  cfg->FileName = u"Z:\\nonexistent\\run.bld";
  std::u16string cfg_file;
  std::unique_ptr<TCfgGeneralDlg> d(TCfgGeneralDlgCreate(&cfg, gates.get(), cfg_file, nullptr));
  TCfgGeneralDlg* f = d.get();
  // The data file is missing: the operator is asked whether to look for it, and says no.
  steps = {answer_box([] { return HWND(nullptr); }, IDNO, "general_find_file")};
  f->CfgRead(cfg);
  CHECK(steps.empty());
  const int sensors = cfg->CountSensors;

  steps = {shown(f)};
  pages_pictured(f, f->PageControl1, "general");
  steps.push_back([f] {
    show_page(f->PageControl1, 0);
    type(f->EdNmSensor, L"Тахо 2");
    choose(f->CbxNmChan, 7);
    choose(f->CbxTypeSensor, 4);
    SendMessageW(hwnd_of(f->BtnAddSensor), BM_CLICK, 0, 0);
    picture(hwnd_of(f), "general_filled_1");
    show_page(f->PageControl1, 1);
    select_row(f->LVStage, 0);
    type(f->EdCountBlade, L"64");
    HWND arrows = hwnd_of(f->UdCountBlade);  // one click on the up arrow: 65
    SendMessageW(arrows, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(8, 3));
    SendMessageW(arrows, WM_LBUTTONUP, 0, MAKELPARAM(8, 3));
    choose(f->CbxTaho, f->CbxTaho->Items.IndexOf(u"Тахо 2"));
    SendMessageW(hwnd_of(f->BtnChangeStage), BM_CLICK, 0, 0);
    picture(hwnd_of(f), "general_filled_2");
    click(f->BtnKf);  // a shrouded stage: its dialog opens
    return true;
  });
  // No frequency interval in the passage mode: the form says it takes the default one.
  steps.push_back(answer_box([f] { return hwnd_of(f); }, IDYES, "general_default_interval"));
  steps.push_back([f] { return f->CfgBandagDlg->Handle && IsWindowVisible(hwnd_of(f->CfgBandagDlg)); });
  steps.push_back([f] {
    TCfgBandagDlg* b = f->CfgBandagDlg;
    picture(hwnd_of(b), "shrouded_stage");
    type(b->EdCoeff[0], L"0.25");
    type(b->EdOrderHarm, L"3 5 7");
    click(b->OKBtn);
    return true;
  });
  steps.push_back([f] { return !f->CfgBandagDlg->Handle; });
  steps.push_back([f] {
    choose(f->CbxTypeStage, 0);  // the stage becomes free-standing
    SendMessageW(hwnd_of(f->BtnChangeStage), BM_CLICK, 0, 0);
    click(f->BtnKf);
    return true;
  });
  steps.push_back(answer_box([f] { return hwnd_of(f); }, IDYES, ""));
  steps.push_back([f] { return f->CfgFreeDlg->Handle && IsWindowVisible(hwnd_of(f->CfgFreeDlg)); });
  steps.push_back([f] {
    TCfgFreeDlg* fr = f->CfgFreeDlg;
    picture(hwnd_of(fr), "free_blade");
    type(fr->EdBIn, L"30");
    type(fr->EdB1, L"1.5");
    click(fr->OKBtn);
    return true;
  });
  steps.push_back([f] { return !f->CfgFreeDlg->Handle; });
  steps.push_back([f] {
    show_page(f->PageControl1, 2);
    check_row(f->LVPairs, 0, false);
    picture(hwnd_of(f), "general_filled_3");
    show_page(f->PageControl1, 4);
    type(f->EddN, L"12.5");
    SendMessageW(hwnd_of(f->ChbUseGates), BM_CLICK, 0, 0);
    picture(hwnd_of(f), "general_filled_5");
    click(f->OKBtn);
    return true;
  });
  CHECK(d->ShowModal() == vexal::ui::mrOk);

  CHECK(cfg->CountSensors == sensors + 1);
  const TSensor& s = cfg->Sensors[sensors];
  CHECK(s.NameSensor == u"Тахо 2");
  CHECK(s.Chan == 7);
  CHECK(s.TypeSensor == 4);
  CHECK(cfg->Stages[0].CountBlade == 65);
  CHECK(cfg->Stages[0].TachoComb.sensNumber == sensors);
  CHECK(cfg->Stages[0].TypeStage == tsFree);
  CHECK(std::fabs(cfg->f2 - 0.25f) < 1e-6f);
  CHECK(std::fabs(cfg->Stages[0].BIn - 30.f) < 1e-6f);
  CHECK(std::fabs(cfg->b1 - 1.5f) < 1e-6f);
  CHECK(!cfg->Stages[0].Pairs[0].Checked);
  CHECK(std::fabs(cfg->dN - 12.5) < 1e-9);
  CHECK(cfg->UseGates);
  d.reset();
  delete cfg;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) gui::pictures = argv[1];
  CreateDirectoryA(gui::pictures.c_str(), nullptr);
  SetTimer(nullptr, 0, 40, gui::tick);
  // GUI_ONLY=name,name runs only those (while a form is being worked on).
  const char* only = getenv("GUI_ONLY");
  std::string chosen;
  if (only) chosen.append(",").append(only).append(",");
  for (auto [name, run] : std::initializer_list<std::pair<const char*, void (*)()>>{
           {"sensor_name", sensor_name},
           {"sensor_name_by_keyboard", sensor_name_by_keyboard},
           {"header", header},
           {"splash", splash},
           {"recording", recording},
           {"general", general},
           {"recording_by_keyboard", recording_by_keyboard},
           {"general_by_keyboard", general_by_keyboard},
           {"recording_hints", recording_hints},
           {"recording_pages_by_keyboard", recording_pages_by_keyboard},
           {"stage_dialogs_by_keyboard", stage_dialogs_by_keyboard},
           {"fonts_fit", fonts_fit}})
    if (chosen.empty() || chosen.find(std::string(",").append(name).append(",")) != std::string::npos) run();
  std::printf("%s\n", failures ? "FAILED" : "all forms shown, filled and read back");
  return failures ? 1 : 0;
}
