// The measurement configuration's fields by the names a host writes them with, as
// "Stages[0].Pairs[1].Peak".
#pragma once
#include <string_view>

#include "capi/fields.h"
#include "vexal/cfg_zov.h"

namespace vexal::capi {

// Raise a VX_E_ARG refusal for an unknown name and VX_E_RANGE for an index beyond its array.
NumericField numeric_field(TCfgZov& c, std::string_view path);
TextField text_field(TCfgZov& c, std::string_view path);

}  // namespace vexal::capi
