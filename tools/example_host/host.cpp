// A small host of the installed library: a default configuration, saved and loaded back.
#include <vexal/vexal.h>

#include <cstdio>
#include <memory>

int main() {
  std::unique_ptr<TCfgZov> cfg(TCfgZOVCreate("@ZOV"));
  TCfgZOVInitDefault(cfg.get());
  TConfigSaveToFile(cfg.get(), u"host.lfm");

  std::unique_ptr<TCfgZov> back(TCfgZOVCreate("@ZOV"));
  TConfigLoadFromFile(back.get(), u"host.lfm");
  std::printf("%d stage(s), %d blades, %d sensors\n", back->CountStage, back->Stages[0].CountBlade,
              back->CountSensors);
  try {
    TConfigLoadFromFile(back.get(), u"missing.lfm");
  } catch (const vexal::Error& e) {
    std::printf("as expected: %s\n", e.what());
  }
}
