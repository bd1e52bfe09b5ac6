// The per-stage dispatch of the stage analysis by the stage's kind.
#include "analysis/stage_common.h"
#include "vexal/stage.h"

using vexal::analysis::stage::at;

VEXAL_API(void) StageBlades(TCfgZov* cfg, TStageProgress progress) {
  for (int32_t s = 0; s < cfg->CountStage; ++s) {
    switch (at(cfg->Stages, s).TypeStage) {
      case tsFree:
        StageFreeBlade(cfg, s, progress);
        break;
      case tsBandag:
        StageShroudedBlades(cfg, s, progress);
        break;
      default:  // tsLink: not analysed
        break;
    }
  }
}
