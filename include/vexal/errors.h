// Exceptions raised by the library. Every failure travels out of the export that met it;
// nothing inside the library catches these.
#pragma once
#include <stdexcept>
#include <string>

#include "vexal/export.h"

namespace vexal {

class VEXAL_CLASS Error : public std::runtime_error {
 public:
  explicit Error(const std::string& what) : std::runtime_error(what) {}
  ~Error() override;
};

#define VEXAL_ERROR_KIND(Name, Default)                     \
  class VEXAL_CLASS Name : public Error {                   \
   public:                                                  \
    Name() : Error(Default) {}                              \
    explicit Name(const std::string& what) : Error(what) {} \
    ~Name() override;                                       \
  };

// An index outside an array's declared bounds, or a value stored into a narrower field.
VEXAL_ERROR_KIND(RangeError, "Range check error")
VEXAL_ERROR_KIND(IntOverflow, "Integer overflow")
VEXAL_ERROR_KIND(DivByZero, "Division by zero")
VEXAL_ERROR_KIND(InvalidOp, "Invalid floating point operation")
VEXAL_ERROR_KIND(ZeroDivide, "Floating point division by zero")
VEXAL_ERROR_KIND(Overflow, "Floating point overflow")
VEXAL_ERROR_KIND(ReadError, "Read error")
VEXAL_ERROR_KIND(ConvertError, "Conversion error")
VEXAL_ERROR_KIND(InOutError, "I/O error")
VEXAL_ERROR_KIND(FileOpenError, "Cannot open file")
VEXAL_ERROR_KIND(ListIndexError, "List index out of bounds")
VEXAL_ERROR_KIND(AbstractError, "Abstract Error")

#undef VEXAL_ERROR_KIND

}  // namespace vexal
