// The whole public interface of the library.
#pragma once
#include "vexal/core.h"
#include "vexal/errors.h"
#include "vexal/export.h"
#include "vexal/turn.h"
#include "vexal/histogram.h"
