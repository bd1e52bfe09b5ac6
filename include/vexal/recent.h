// The list of the last opened data files: kept in "recentfiles.log" in the application
// directory (one path per line, oldest first, code page 1251), shown in the host's menu or
// action bar, and handed to the host's open procedure when the operator picks one.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "vexal/core.h"
#include "vexal/export.h"
#include "vexal/ui/forms.h"

class TRecentList;

// The host's open procedure: the file names to open. The list lives for the call only.
using TOpenAction = void (*)(std::vector<std::u16string>&);

// Menu variant: appends a separator and one item per logged file (newest first) to Parent;
// the new items are owned by Parent's owner. Action-bar variant: inserts one action per
// logged file (newest first) and a separator directly after the entry "Выход"; the actions
// are owned by Parent's owner. Both raise vexal::FileOpenError when the log file is missing
// (an empty one is fine) and vexal::RangeError for a log of more than five names. The items
// and actions call back into the list: the list must outlive them or they must not be used
// after it is gone. The caller owns the list (release with delete).
VEXAL_API(TRecentList*)
TRecentListCreate(const std::u16string& ApplDir, vexal::ui::TMenuItem* Parent, TOpenAction OpenAction);
VEXAL_API(TRecentList*)
TRecentListCreateA(const std::u16string& ApplDir, vexal::ui::TActionManager* Parent, TOpenAction OpenAction);
// The item's (or action's) caption without "&" marks names the file: when it exists it is
// logged and handed to the open procedure; otherwise nothing happens.
VEXAL_API(void) TRecentListRecentFileProc(TRecentList* self, vexal::ui::TMenuItem* itm);
VEXAL_API(void) TRecentListExecFileProc(TRecentList* self, vexal::ui::TAction* itm);
// Logs the names (a name without extension is a recording directory: its descriptor
// name\name.tolm is logged), keeping the last four new ones, and saves the log. Items shown
// already are not changed. vexal::FileOpenError when the log cannot be written.
VEXAL_API(void) TRecentListUpdateProc(TRecentList* self, const std::vector<std::u16string>& FNme);

class VEXAL_CLASS TRecentList : public TObject {
 public:
  std::vector<std::u16string> Strings;  // the logged names, oldest first
  vexal::ui::TMenuItem* fPoorItem = nullptr;
  std::u16string fRFName;
  TOpenAction fOpenFileAction = nullptr;
  vexal::ui::TMenuItem* fRecentFilesMenu[5] = {};
  vexal::ui::TAction* fRecentActions[5] = {};

  void RecentFileProc(vexal::ui::TMenuItem* itm) { TRecentListRecentFileProc(this, itm); }
  void ExecFileProc(vexal::ui::TAction* itm) { TRecentListExecFileProc(this, itm); }
  void UpdateProc(const std::vector<std::u16string>& FNme) { TRecentListUpdateProc(this, FNme); }
};
