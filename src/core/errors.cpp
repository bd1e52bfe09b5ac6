// Out-of-line destructors give each error class one virtual table and type record, in the
// library, where the host's handlers find them.
#include "vexal/errors.h"

namespace vexal {

Error::~Error() = default;
RangeError::~RangeError() = default;
IntOverflow::~IntOverflow() = default;
DivByZero::~DivByZero() = default;
InvalidOp::~InvalidOp() = default;
ZeroDivide::~ZeroDivide() = default;
Overflow::~Overflow() = default;
ReadError::~ReadError() = default;
ConvertError::~ConvertError() = default;
InOutError::~InOutError() = default;
FileOpenError::~FileOpenError() = default;
ListIndexError::~ListIndexError() = default;
AbstractError::~AbstractError() = default;

}  // namespace vexal
