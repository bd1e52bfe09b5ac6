// Declarations the library does not export, for the boundary check's own test: members and a
// class (its destructor is the key function, so its tables too) that nobody built, and a
// function the library builds but hides.
#pragma once
#include <cstdint>

#include "vexal/export.h"
#include "vexal/notice.h"

class VEXAL_CLASS TBoundaryProbe {
 public:
  virtual ~TBoundaryProbe();
  void NotBuilt();
  static int32_t Count;
  void Inline() {}
};

namespace vexal::platform {
NoticeSink& builtin_notice_sink();
}
