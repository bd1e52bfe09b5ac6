// What the library does when a process loads and unloads it.
#pragma once

namespace vexal::frame {

// Beeps once and records the application object.
void on_load();
// Puts the recorded application object back, so that an object the host placed meanwhile
// is not finalised by the library.
void on_unload();

}  // namespace vexal::frame
