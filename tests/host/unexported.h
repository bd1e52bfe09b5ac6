// Declarations the library does not export, for the boundary check's own test: one never
// built, one built but hidden, one a member of a public class that nobody defined.
#pragma once
#include <cstdint>

#include "vexal/export.h"
#include "vexal/notice.h"

class VEXAL_CLASS TBoundaryProbe {
 public:
  void NotBuilt();
  static int32_t Count;
  void Inline() {}
};

namespace vexal::platform {
NoticeSink& builtin_notice_sink();
}
