// Operator notices, for the library's own sources: the interface is public.
#pragma once
#include "vexal/notice.h"
