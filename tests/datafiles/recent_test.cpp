// The recent-files list, its menu and its log.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "formats/text.h"
#include "platform/fs.h"
#include "support/temp_dir.h"
#include "vexal/vexal.h"

namespace {

using vexal::ui::TAction;
using vexal::ui::TActionManager;
using vexal::ui::TComponent;
using vexal::ui::TMenuItem;
using Names = std::vector<std::u16string>;
namespace pf = vexal::platform;
namespace fm = vexal::formats;

std::vector<Names> opened;
void record_open(Names& names) { opened.push_back(names); }

class Recent : public ::testing::Test {
 protected:
  void SetUp() override { opened.clear(); }

  // A log naming the files a, b and c of the directory, which exist.
  void write_log(const std::vector<std::string>& files) {
    std::string text;
    for (const auto& f : files) {
      std::ofstream(t.path() / f) << "data";
      text += fm::to_cp1251(t.file(f)) + "\r\n";
    }
    std::ofstream(t.path() / "recentfiles.log", std::ios::binary) << text;
  }
  std::string log() const {
    auto b = pf::read_file(t.file("recentfiles.log"));
    return b ? std::string(b->begin(), b->end()) : "<none>";
  }
  std::u16string dir() const { return pf::host_path(t.path()); }  // without a final separator

  vexal::test::TempDir t;
  TComponent form;
};

std::vector<std::u16string> captions(const TMenuItem& m) {
  std::vector<std::u16string> c;
  for (int32_t i = 0; i < m.Count(); ++i) c.push_back(m.Items(i)->Caption);
  return c;
}

TEST_F(Recent, MenuShowsASeparatorThenTheNewestFirst) {
  write_log({"a.usm", "b.usm", "c.usm"});
  auto* file = new TMenuItem(&form);
  file->Add(new TMenuItem(&form));
  file->Items(0)->Caption = u"Открыть";
  std::unique_ptr<TRecentList> r(TRecentListCreate(dir(), file, record_open));
  EXPECT_EQ(r->fRFName, t.file("recentfiles.log"));
  EXPECT_EQ(captions(*file), (Names{u"Открыть", u"-", t.file("c.usm"), t.file("b.usm"), t.file("a.usm")}));
  EXPECT_EQ(r->fPoorItem, file->Items(1));
  EXPECT_EQ(r->fRecentFilesMenu[0]->Caption, t.file("a.usm"));
  EXPECT_EQ(r->fRecentFilesMenu[0]->Owner(), &form);
  EXPECT_EQ(r->fRecentFilesMenu[3], nullptr);
}

TEST_F(Recent, ClickOpensTheNamedFileWithoutAcceleratorMarks) {
  write_log({"a.usm", "b.usm"});
  const std::string before = log();
  auto* file = new TMenuItem(&form);
  std::unique_ptr<TRecentList> r(TRecentListCreate(dir() + pf::kPathSep, file, record_open));
  TMenuItem* b = r->fRecentFilesMenu[1];
  b->Caption.insert(b->Caption.size() - 5, u"&");
  b->Click();
  ASSERT_EQ(opened, (std::vector<Names>{{t.file("b.usm")}}));
  EXPECT_EQ(log(), before);  // already logged: not moved

  std::filesystem::remove(t.path() / "a.usm");
  r->fRecentFilesMenu[0]->Click();
  EXPECT_EQ(opened.size(), 1u);

  r->fOpenFileAction = nullptr;  // no open procedure: only logged
  b->Click();
  EXPECT_EQ(opened.size(), 1u);
}

TEST_F(Recent, ActionBarPutsTheNamesAfterTheExitEntry) {
  write_log({"a.usm", "b.usm"});
  auto* bar = new TActionManager(&form);
  bar->Items = {{u"Файл", nullptr}, {u"Выход", nullptr}, {u"Справка", nullptr}};
  std::unique_ptr<TRecentList> r(TRecentListCreateA(dir(), bar, record_open));
  Names got;
  for (const auto& e : bar->Items) got.push_back(e.Caption);
  EXPECT_EQ(got, (Names{u"Файл", u"Выход", u"-", t.file("b.usm"), t.file("a.usm"), u"Справка"}));
  EXPECT_EQ(bar->Items[4].Action, r->fRecentActions[0]);
  EXPECT_EQ(r->fRecentActions[0]->Owner(), &form);
  bar->Items[3].Action->Execute();
  EXPECT_EQ(opened, (std::vector<Names>{{t.file("b.usm")}}));
}

TEST_F(Recent, UpdateLogsRecordingDescriptorsAndKeepsTheLastFour) {
  write_log({});
  auto* file = new TMenuItem(&form);
  std::unique_ptr<TRecentList> r(TRecentListCreate(dir(), file, nullptr));
  auto p = [](const char* s) {
    std::u16string out = fm::ascii16(s);
    for (auto& c : out)
      if (c == u'\\') c = pf::kPathSep;
    return out;
  };
  r->UpdateProc({p("D:\\rec\\run1"), p("D:\\data\\a.usm"), p("D:\\data\\a.usm")});
  EXPECT_EQ(r->Strings, (Names{p("D:\\rec\\run1\\run1.tolm"), p("D:\\data\\a.usm")}));
  r->UpdateProc({p("D:\\1.usm"), p("D:\\2.usm"), p("D:\\3.usm")});
  EXPECT_EQ(r->Strings, (Names{p("D:\\data\\a.usm"), p("D:\\1.usm"), p("D:\\2.usm"), p("D:\\3.usm")}));
  r->UpdateProc({u"Д.usm"});
  EXPECT_EQ(log(), fm::to_utf8(p("D:\\1.usm\r\nD:\\2.usm\r\nD:\\3.usm\r\n")) + "\xC4.usm\r\n");
  EXPECT_EQ(captions(*file), Names{u"-"});  // shown items stay as they were
}

TEST_F(Recent, NamesWithLineBreaksAreRefusedAndFinalSeparatorsDropped) {
  write_log({});
  const std::u16string sep(1, pf::kPathSep);
  std::unique_ptr<TRecentList> r(TRecentListCreate(dir(), new TMenuItem(&form), nullptr));
  r->UpdateProc({sep + u"rec" + sep + u"run2" + sep + sep});
  const std::string good = log();
  EXPECT_EQ(good, fm::to_utf8(sep + u"rec" + sep + u"run2" + sep + u"run2.tolm\r\n"));
  for (const char16_t* bad : {u"a\r\nb.usm", u"a\nb\nc\nd\ne\nf.usm", u"x.usm\r"}) {
    EXPECT_THROW(r->UpdateProc({u"fine.usm", bad}), vexal::InOutError);
    EXPECT_EQ(log(), good);
  }
  // The log still makes a list.
  delete TRecentListCreate(dir(), new TMenuItem(&form), nullptr);
}

TEST_F(Recent, CreationNeedsALogOfAtMostFiveNames) {
  auto* file = new TMenuItem(&form);
  EXPECT_THROW(TRecentListCreate(dir(), file, nullptr), vexal::FileOpenError);
  auto* bar = new TActionManager(&form);
  EXPECT_THROW(TRecentListCreateA(dir(), bar, nullptr), vexal::FileOpenError);

  write_log({"1", "2", "3", "4", "5"});
  delete TRecentListCreate(dir(), new TMenuItem(&form), nullptr);
  write_log({"1", "2", "3", "4", "5", "6"});
  EXPECT_THROW(TRecentListCreate(dir(), new TMenuItem(&form), nullptr), vexal::RangeError);
  EXPECT_THROW(TRecentListCreateA(dir(), bar, nullptr), vexal::RangeError);
}

}  // namespace
