// The measurement configuration's fields by the names a host writes them with, as
// "Stages[0].Pairs[1].Peak": where each lies and what it can hold.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "vexal/cfg_zov.h"

namespace vexal::capi {

struct NumericField {
  enum Kind { U8, U16, I32, U32, F32, F64, Bool, Enum } kind;
  unsigned char* at;  // may lie misaligned: read and write it with memcpy
  double hi;          // the largest value the field takes (integers, enumerations)
};

struct TextField {
  enum Kind { Utf16, Boxed16, Cp1251 } kind;
  void* at;
};

// Raise a VX_E_ARG refusal for an unknown name and VX_E_RANGE for an index beyond its array.
NumericField numeric_field(TCfgZov& c, std::string_view path);
TextField text_field(TCfgZov& c, std::string_view path);

double get_value(const NumericField& f);
// VX_E_RANGE when the field cannot hold v.
void set_value(const NumericField& f, double v, std::string_view path);

}  // namespace vexal::capi
