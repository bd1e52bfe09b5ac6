// The whole public interface of the library.
#pragma once
#include "vexal/core.h"
#include "vexal/errors.h"
#include "vexal/export.h"
#include "vexal/timecode.h"
#include "vexal/tolm.h"
#include "vexal/duva.h"
#include "vexal/datafile.h"
