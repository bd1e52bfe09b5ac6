// The recent-files list, its menu items and its log beside the application.
#include "vexal/recent.h"

#include <algorithm>
#include <memory>

#include "core/checked.h"
#include "formats/text.h"
#include "platform/fs.h"

using vexal::ui::TAction;
using vexal::ui::TActionManager;
using vexal::ui::TMenuItem;
namespace pf = vexal::platform;
namespace fm = vexal::formats;

namespace {

bool ends_with_separator(const std::u16string& s) {
  return !s.empty() && (s.back() == pf::kPathSep || s.back() == u'/');
}

std::u16string log_name(const std::u16string& dir) {
  std::u16string name = dir;
  if (!ends_with_separator(name)) name.push_back(pf::kPathSep);
  return name.append(u"recentfiles.log");
}

// The log's lines, whatever their line breaks.
std::vector<std::u16string> load_log(const std::u16string& file) {
  auto bytes = pf::read_file(file);
  if (!bytes) throw vexal::FileOpenError("Cannot open file \"" + fm::to_utf8(file) + "\"");
  std::u16string text =
      fm::from_cp1251(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  std::vector<std::u16string> lines;
  size_t i = 0;
  while (i < text.size()) {
    size_t end = text.find_first_of(u"\r\n", i);
    if (end == text.npos) end = text.size();
    lines.push_back(text.substr(i, end - i));
    i = end;
    if (i < text.size() && text[i] == u'\r') ++i;
    if (i < text.size() && text[i] == u'\n') ++i;
  }
  return lines;
}

void save_log(const std::u16string& file, const std::vector<std::u16string>& names) {
  std::string out;
  for (const auto& n : names) out += fm::to_cp1251(n) + "\r\n";
  pf::write_file_or_raise(file, std::span(reinterpret_cast<const uint8_t*>(out.data()), out.size()));
}

// The file a caption names: the framework may have put accelerator marks into it.
std::u16string caption_file(const std::u16string& caption) {
  std::u16string s = caption;
  s.erase(std::remove(s.begin(), s.end(), u'&'), s.end());
  return s;
}

void open_named(TRecentList* self, const std::u16string& caption) {
  std::vector<std::u16string> names{caption_file(caption)};
  if (!pf::file_exists(names[0])) return;
  TRecentListUpdateProc(self, names);
  if (self->fOpenFileAction) self->fOpenFileAction(names);
}

bool has_extension(const std::u16string& name) {
  std::u16string file = pf::extract_file_name(name);
  return file.find(u'.') != file.npos;
}

}  // namespace

VEXAL_API(TRecentList*)
TRecentListCreate(const std::u16string& ApplDir, TMenuItem* Parent, TOpenAction OpenAction) {
  auto list = std::make_unique<TRecentList>();
  vexal::ui::TComponent* owner = Parent->Owner();
  list->fPoorItem = new TMenuItem(owner);
  list->fPoorItem->Caption.assign(1, u'-');
  Parent->Add(list->fPoorItem);
  list->fRFName = log_name(ApplDir);
  list->Strings = load_log(list->fRFName);
  TRecentList* self = list.get();
  for (size_t i = 0; i < list->Strings.size(); ++i) {
    vexal::chk::index(int64_t(i), 0, 4);
    auto* item = new TMenuItem(owner);
    item->Caption = list->Strings[i];
    item->OnClick = [self](TObject* sender) {
      TRecentListRecentFileProc(self, static_cast<TMenuItem*>(sender));
    };
    list->fRecentFilesMenu[i] = item;
  }
  for (size_t i = list->Strings.size(); i-- > 0;) Parent->Add(list->fRecentFilesMenu[i]);
  list->fOpenFileAction = OpenAction;
  return list.release();
}

VEXAL_API(TRecentList*)
TRecentListCreateA(const std::u16string& ApplDir, TActionManager* Parent, TOpenAction OpenAction) {
  auto list = std::make_unique<TRecentList>();
  list->fRFName = log_name(ApplDir);
  list->Strings = load_log(list->fRFName);
  TRecentList* self = list.get();
  vexal::ui::TComponent* owner = Parent->Owner();
  // Each goes directly after the exit entry, so the newest ends up first.
  auto after_exit = [Parent] { return Parent->IndexOfCaption(u"Выход") + 1; };
  for (size_t i = 0; i < list->Strings.size(); ++i) {
    vexal::chk::index(int64_t(i), 0, 4);
    auto* action = new TAction(owner);
    action->Caption = list->Strings[i];
    action->OnExecute = [self](TObject* sender) {
      TRecentListExecFileProc(self, static_cast<TAction*>(sender));
    };
    list->fRecentActions[i] = action;
    Parent->Insert(after_exit(), {action->Caption, action});
  }
  Parent->Insert(after_exit(), {u"-", nullptr});
  list->fOpenFileAction = OpenAction;
  return list.release();
}

VEXAL_API(void) TRecentListRecentFileProc(TRecentList* self, TMenuItem* itm) {
  open_named(self, itm->Caption);
}

VEXAL_API(void) TRecentListExecFileProc(TRecentList* self, TAction* itm) { open_named(self, itm->Caption); }

VEXAL_API(void) TRecentListUpdateProc(TRecentList* self, const std::vector<std::u16string>& FNme) {
  auto& list = self->Strings;
  // One name per line: a name with a line break would split into lines that a later
  // creation cannot take, so such a list is refused before the log changes.
  for (const std::u16string& name : FNme)
    if (name.find_first_of(u"\r\n") != name.npos)
      throw vexal::InOutError("File name \"" + fm::to_utf8(name) + "\" holds a line break");
  for (const std::u16string& given : FNme) {
    std::u16string name = pf::without_final_separators(given);
    if (!has_extension(name)) {
      std::u16string last = pf::extract_file_name(name);
      name.push_back(pf::kPathSep);
      name.append(last).append(u".tolm");
    }
    if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
    if (list.size() > 4) list.erase(list.begin());
  }
  save_log(self->fRFName, list);
}
