// The command's own notice sink: the library's boxes become "vexal:" lines on standard
// error and its beeps (one rings at every load) never reach a terminal.
#include <gtest/gtest.h>
#include <vexal/vexal.h>

#include <cstdio>
#include <memory>

#include "command.h"

namespace vexal::cmd::test {
namespace {

// A recording configuration whose tacho row has a number too wide for it: the library tells
// the operator and ends the reading.
void write_odd_rbd(const std::filesystem::path& p) {
  TFileStream f(p.u16string(), fmCreate);
  std::unique_ptr<TCfgWriter> w(TCfgWriterCreate(&f, 64));
  w->WriteSignature("@RECBLD");
  w->WriteString("run.bld");
  w->WriteInteger(0);
  w->WriteInteger(100000);
  w->FlushBuffer();
}

// Runs the command with its standard error on a terminal; what the terminal received.
std::string on_terminal(const std::string& args) {
  Scratch io;
  const std::string cmd = "script -qec \"'" + std::string(VEXAL_COMMAND) + "' " + args + "\" /dev/null >'" +
                          (io / "tty").string() + "' 2>&1";
  EXPECT_NE(std::system(cmd.c_str()), -1);
  std::FILE* f = std::fopen((io / "tty").c_str(), "rb");
  std::string s;
  for (int c; f && (c = std::fgetc(f)) != EOF;) s += char(c);
  if (f) std::fclose(f);
  return s;
}

TEST(Notices, BoxesBecomePrefixedLinesAndNothingRings) {
  Scratch dir;
  write_odd_rbd(dir / "odd.rbd");
  const std::string box = "vexal: ошибка ввода конфигурации: ввод тахоканала\n";

  Outcome o = run_command("inspect '" + (dir / "odd.rbd").string() + "'");
  EXPECT_NE(o.err.find(box), std::string::npos) << o.err;
  EXPECT_EQ(o.out.find("ввод тахоканала"), std::string::npos);

  const std::string tty = on_terminal("inspect '" + (dir / "odd.rbd").string() + "'");
  EXPECT_NE(tty.find("vexal: ошибка ввода конфигурации"), std::string::npos) << tty;
  EXPECT_EQ(tty.find('\a'), std::string::npos);
  EXPECT_EQ(on_terminal("--version").find('\a'), std::string::npos);
}

}  // namespace
}  // namespace vexal::cmd::test
