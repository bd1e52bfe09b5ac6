// A form of the widget model shown as a real window of Windows' own controls.
#pragma once
#include <windows.h>
// windows.h first: commctrl.h rests on it.
#include <commctrl.h>

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vexal/ui/forms.h"

namespace vexal::ui::win {

// Builds one window per control of the form, keeps the windows showing what the model holds
// (refresh) and turns the operator's typing, choosing, checking and clicking into the model's
// own calls, so every handler runs as it does headless.
class FormWindow {
 public:
  FormWindow(TForm& form, HWND owner);
  ~FormWindow();
  FormWindow(const FormWindow&) = delete;
  FormWindow& operator=(const FormWindow&) = delete;

  HWND hwnd() const { return hwnd_; }
  TForm& form() const { return form_; }
  // Brings every window in line with the model.
  void refresh();

  // The keys the form handles before the control with the focus sees them (Tab, the page keys,
  // mnemonics); true when the message is used up.
  bool key(const MSG& m);
  // The focus on the first tab stop, as the form opens.
  void focus_first();
  // After every message: the default button's frame follows the focus.
  void default_frame();

  // The window procedure of the form and of the containers (pages, panels) inside it.
  static LRESULT CALLBACK proc(HWND h, UINT msg, WPARAM wp, LPARAM lp);

 private:
  enum class Kind {
    Label,
    Button,
    Check,
    Radio,
    Edit,
    Memo,
    Combo,
    List,
    Group,
    Bevel,
    Image,
    UpDown,
    Tabs,
    Page
  };
  struct Row {
    std::u16string caption;
    std::vector<std::u16string> sub;
    bool checked = false;
  };
  struct Node {
    Node(TControl* control, Kind k) : c(control), kind(k) {}
    TControl* c;
    Kind kind;
    HWND h = nullptr;
    TControl* frame = nullptr;          // the group box a flattened control sits in
    std::vector<HWND> buttons;          // a radio group's buttons
    std::vector<std::u16string> items;  // what a combo box shows
    std::vector<Row> rows;              // what a list view shows
    HBITMAP bitmap = nullptr;
  };

  // Where a control's window goes: its parent window and its rectangle there.
  struct Place {
    HWND parent;
    int x, y, w, h;
  };
  void build(TControl* container, HWND parent, int dx, int dy, TControl* frame);
  std::vector<TControl*> children_of(TControl* container) const;
  void build_pages(TPageControl& pc, Node& n, const Place& at);
  void build_radio(TRadioGroup& rg, Node& n, const Place& at);
  bool create_leaf(Node& n, const Place& at);
  HWND create(Node& n, const wchar_t* cls, DWORD style, DWORD ex, HWND parent, int x, int y, int w, int h);
  void refresh(Node& n);
  void refresh_list(Node& n);
  bool shown(const Node& n) const;
  Node* node_of(HWND h);
  LRESULT handle(HWND h, UINT msg, WPARAM wp, LPARAM lp);
  bool command(WPARAM wp, LPARAM lp);
  bool notify(const NMHDR& hdr, LRESULT& result);
  // Runs one of the operator's actions on the model; an error it raises is shown to the
  // operator as the framework does, and the form stays open.
  template <class F>
  void act(F f);
  void act_on(const std::function<void()>& f);  // act for the other source files
  void start_timers();
  // The up-downs inside the border of the edits they step.
  void attach_updowns();
  // A tooltip for every edit, and the text it shows.
  void add_hints();
  void hint_text(NMTTDISPINFOW& info);

  Node* node_of_control(const TControl* c);
  bool usable(const Node& n) const;
  void reading_order(TControl* container, std::vector<Node*>& out);
  std::vector<Node*> tab_order();
  Node* focused_node();
  void focus(Node& n, bool select_text);
  void follow_focus_requests();
  void next_page(int step);
  void press_mnemonic(wchar_t letter);
  bool enter();
  // The control that had the focus when the form was left, given it back on return.
  void remember_focus(bool active);
  void pass_focus_on();

  // The forms are laid out for a font whose average character is 6 by 13 pixels (the dialog
  // base units of the system's 8-point dialog fonts); a font of other measures scales them.
  static constexpr int kDesignCx = 6, kDesignCy = 13;
  void measure_font();
  int sx(int v) const { return MulDiv(v, cx_, kDesignCx); }
  int sy(int v) const { return MulDiv(v, cy_, kDesignCy); }
  // The width of a text in the form's font, in the form's own units.
  int32_t text_width(std::u16string_view s) const;
  // What the client width of the edit being hinted, in the form's units, keeps for its inner
  // margins (and an up-down inside its border).
  int32_t edit_margins() const;

  TForm& form_;
  HWND hwnd_ = nullptr;
  HFONT font_ = nullptr;
  int cx_ = kDesignCx, cy_ = kDesignCy;
  HWND tip_ = nullptr;
  HWND hinted_ = nullptr;  // the edit whose hint the form's handler decides just now
  std::wstring tip_text_;
  std::vector<TComponent*> all_;
  std::vector<Node> nodes_;
  std::vector<std::pair<TTimer*, bool>> timers_;  // and whether its system timer runs
  bool syncing_ = false;
  uint32_t focus_requests_seen_ = 0;
  HWND last_focus_ = nullptr;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vexal::ui::win
