// Creation and defaults of the measurement configuration.
#include "vexal/cfg_zov.h"

#include "config/beside_app.h"

VEXAL_API(TCfgZov*) TCfgZOVCreate(const std::string& Sign) { return new TCfgZov(Sign); }

VEXAL_API(void) TCfgZOVInitDefault(TCfgZov* self) {
  TCfgZov& c = *self;
  c.Mode = mdDynamic;
  c.CountStage = 1;
  c.FileName.clear();

  TStage& st = c.Stages[0];
  st.NameStage =
      u"St\u2116"
      u"1";
  st.TypeStage = tsBandag;
  st.Diametr = 1000.0;
  st.CountBlade = 20;
  st.CountPairs = 1;

  c.CountSensors = 3;
  c.Sensors[0] = TSensor{u"K", 1, srRoot};
  c.Sensors[1] = TSensor{u"P", 2, srPeak};
  c.Sensors[2] = TSensor{u"O", 0, srTaho};

  TPair& pr = st.Pairs[0];
  pr.NamePair =
      u"Pair\u2116"
      u"1";
  pr.Peak = 1;
  pr.fi = 0.0f;
  pr.Base = 50.0f;
  pr.TachoShift = 0.0f;
  pr.Checked = true;

  st.TachoComb.sensNumber = 2;
  st.TachoComb.divisor = 0;
  for (uint16_t k = 0; k < 20; ++k) pr.NumberBlade[k] = k;

  c.LoTaho = 1.0;
  c.HiTaho = 20.0;
  c.LoAmpl = 1.0;
  c.HiAmpl = 5.0;

  using vexal::config::beside_app;
  c.NmPopravk = beside_app("popravk.dat");
  c.NmSnom = beside_app("snom.dat");
  c.NmXnom = beside_app("xnom.dat");
  c.NmSnomFree = beside_app("snomfree.dat");

  c.Method = 0;
  c.RunTahoByBlade = false;
}
