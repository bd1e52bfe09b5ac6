// The whole public interface of the library.
#pragma once
#include "vexal/core.h"
#include "vexal/errors.h"
#include "vexal/export.h"
#include "vexal/timecode.h"
#include "vexal/headel.h"
#include "vexal/utils.h"
#include "vexal/ui/component.h"
#include "vexal/ui/controls.h"
#include "vexal/ui/forms.h"
#include "vexal/small_forms.h"
#include "vexal/recent.h"
