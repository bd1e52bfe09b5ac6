// The whole public interface of the library.
//
// Threads. The library starts no thread and takes no lock; every call runs to completion on
// the calling thread, callbacks included. Separate instances (streams, configurations, gate
// sets, blade streams, rings, data files, forms) share nothing and may live on different
// threads; one instance is used by one thread at a time. Library-wide, one for every instance
// and thread:
//   - the shroud state behind SetBladesPairs ... GetSituation (vexal/shroud.h): one caller at
//     a time;
//   - the number of device channels, vexal::SetAvailableCh / GetAvailableCh (vexal/cfg_rec.h);
//   - the notice sink, vexal::platform::set_notice_sink (vexal/notice.h): notices raised on
//     any thread reach the one sink, which must then be safe to call from those threads;
//   - the widget model's globals: the UI driver (vexal::ui::set_ui_driver), the sensor-name
//     dialog the recording dialog shares and the application object; they belong to the
//     host's UI thread.
// Setting AvailableCh or the sink is atomic; set them up before the threads that use them
// start. The identifier drawn for each new data-file channel comes from one generator that
// is safe on every thread.
#pragma once
#include "vexal/blade_stream.h"
#include "vexal/cfg_rec.h"
#include "vexal/cfg_stream.h"
#include "vexal/cfg_zov.h"
#include "vexal/core.h"
#include "vexal/datafile.h"
#include "vexal/duva.h"
#include "vexal/errors.h"
#include "vexal/export.h"
#include "vexal/gates.h"
#include "vexal/general_dlg.h"
#include "vexal/headel.h"
#include "vexal/histogram.h"
#include "vexal/ini_arrays.h"
#include "vexal/notice.h"
#include "vexal/probes.h"
#include "vexal/rec_dlg.h"
#include "vexal/recent.h"
#include "vexal/resonance.h"
#include "vexal/ring.h"
#include "vexal/series.h"
#include "vexal/shroud.h"
#include "vexal/small_forms.h"
#include "vexal/stage.h"
#include "vexal/stage_dlgs.h"
#include "vexal/stress.h"
#include "vexal/tacho.h"
#include "vexal/timecode.h"
#include "vexal/tolm.h"
#include "vexal/turn.h"
#include "vexal/ui/component.h"
#include "vexal/ui/controls.h"
#include "vexal/ui/forms.h"
#include "vexal/utils.h"
#include "vexal/version.h"
#include "vexal/zones.h"
