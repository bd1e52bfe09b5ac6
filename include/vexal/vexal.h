// The whole public interface of the library.
#pragma once
#include "vexal/core.h"
#include "vexal/errors.h"
#include "vexal/export.h"
#include "vexal/timecode.h"
#include "vexal/headel.h"
#include "vexal/utils.h"
