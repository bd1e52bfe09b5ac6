// The library's load and unload.
#include <gtest/gtest.h>

#include "frame/lifecycle.h"
#include "ui/application.h"
#include "support/recording_sink.h"

namespace {

TEST(Lifecycle, LoadBeepsOnceAndUnloadRestoresTheApplicationObject) {
  vexal::test::RecordingSink sink;
  vexal::ui::TApplication* library_app = vexal::ui::Application;
  vexal::frame::on_load();
  ASSERT_EQ(sink.beeps.size(), 1u);
  EXPECT_EQ(sink.beeps[0], 0u);
  EXPECT_TRUE(sink.boxes.empty());

  vexal::ui::TApplication host_app;
  vexal::ui::Application = &host_app;  // the host takes over while the library is loaded
  vexal::frame::on_unload();
  EXPECT_EQ(vexal::ui::Application, library_app);
  EXPECT_EQ(sink.beeps.size(), 1u);
}

}  // namespace
