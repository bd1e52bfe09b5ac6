// Library errors as Python exceptions: vexal.Error and one subclass per kind of vexal::Error.
#include "vexal/errors.h"
#include "common.h"

namespace vexal::py {

namespace {

template <class E>
void kind(py::module_& m, const char* name, py::handle base, const char* doc) {
  auto& e = py::register_exception<E>(m, name, base);
  e.attr("__doc__") = doc;
  e.attr("__module__") = "vexal";
}

}  // namespace

void init_errors(py::module_& m) {
  // Registered before its subclasses: the translators run newest first.
  auto& base = py::register_exception<vexal::Error>(m, "Error", PyExc_Exception);
  base.attr("__doc__") = "A failure the library reported; the subclasses name its kind.";
  base.attr("__module__") = "vexal";
  kind<RangeError>(m, "RangeError", base, "An index outside its bounds, or a value too wide for its field.");
  kind<IntOverflow>(m, "IntOverflow", base, "A checked integer operation overflowed.");
  kind<DivByZero>(m, "DivByZero", base, "An integer division by zero.");
  kind<InvalidOp>(m, "InvalidOp", base, "An invalid floating point operation.");
  kind<ZeroDivide>(m, "ZeroDivide", base, "A floating point division by zero.");
  kind<Overflow>(m, "Overflow", base, "A floating point overflow.");
  kind<ReadError>(m, "ReadError", base, "A file or stream that does not read as its format.");
  kind<ConvertError>(m, "ConvertError", base, "A text that is not the number or date expected.");
  kind<InOutError>(m, "InOutError", base, "A file that could not be written or read.");
  kind<FileOpenError>(m, "FileOpenError", base, "A file that could not be opened or created.");
  kind<ListIndexError>(m, "ListIndexError", base, "A list index outside the list.");
  kind<AbstractError>(m, "AbstractError", base, "An operation the object does not provide.");
}

}  // namespace vexal::py
