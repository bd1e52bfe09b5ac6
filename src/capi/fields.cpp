// Field paths: parsing, indexes, and the values of numeric fields read and written by their
// element type.
#include "capi/fields.h"

#include <cmath>
#include <cstring>

#include "formats/text.h"
#include "vexal/cfg_zov.h"

namespace vexal::capi {

// "Stages[0].Pairs[1].Peak" as its parts; VX_E_ARG for anything else.
std::vector<Part> parts_of(std::string_view path) {
  std::vector<Part> out;
  size_t at = 0;
  while (true) {
    Part p;
    size_t end = at;
    while (end < path.size() && path[end] != '.' && path[end] != '[') ++end;
    // The name is a view into path, not a copy, so the caller's text must outlive the returned
    // parts.
    p.name = path.substr(at, end - at);
    // This catches an empty path, a leading bracket, a doubled dot and a trailing dot, since
    // "Peak." comes round again with nothing left to read.
    if (p.name.empty()) refuse(VX_E_ARG, "not a field name: \"" + std::string(path) + "\"");
    at = end;
    if (at < path.size() && path[at] == '[') {
      size_t close = path.find(']', at);
      std::string digits(path.substr(at + 1, close == std::string_view::npos ? 0 : close - at - 1));
      // Nine digits at most keep the value within 999999999, which fits a 32-bit long, so stol
      // cannot overflow. Requiring digits alone also rules out signs and spaces, so an index is
      // never negative.
      if (close == std::string_view::npos || digits.empty() || digits.size() > 9 ||
          digits.find_first_not_of("0123456789") != std::string::npos)
        refuse(VX_E_ARG, "not a field name: \"" + std::string(path) + "\"");
      p.indexed = true;
      p.index = std::stol(digits);
      at = close + 1;
    }
    out.push_back(p);
    if (at == path.size()) return out;
    // After a closing bracket only the end or a dot may follow: "Pairs[1]Peak" is refused here.
    if (path[at] != '.') refuse(VX_E_ARG, "not a field name: \"" + std::string(path) + "\"");
    ++at;
  }
}

[[noreturn]] void unknown(std::string_view path) {
  refuse(VX_E_ARG, "no numeric field \"" + std::string(path) + "\"");
}

long index_in(const Part& p, long count, std::string_view path) {
  // An array named without an index counts as an unknown field, not as its first element.
  if (!p.indexed) unknown(path);
  // With count 2, index 1 passes and index 2 is refused with a message ending in "[1]", the last
  // valid index.
  if (p.index >= count)
    refuse(VX_E_RANGE, "\"" + std::string(path) + "\": index " + std::to_string(p.index) + " beyond " +
                           std::string(p.name) + "[" + std::to_string(count - 1) + "]");
  return p.index;
}

namespace {

template <class T>
T load(const unsigned char* p) {
  T v;
  // Fields of packed records may lie misaligned, so the bytes are copied instead of dereferencing
  // a T pointer.
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <class T>
void store(unsigned char* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

}  // namespace

std::string text_value(const TextField& f) {
  // The kind alone decides the cast of the untyped address, so whoever builds a TextField must
  // pair the two correctly.
  switch (f.kind) {
    case TextField::Utf16:
      return formats::to_utf8(*static_cast<std::u16string*>(f.at));
    case TextField::Boxed16:
      return formats::to_utf8(static_cast<TPackedString*>(f.at)->get());
    case TextField::Cp1251:
      return formats::to_utf8(formats::from_cp1251(*static_cast<std::string*>(f.at)));
  }
  return {};
}

void set_text_value(const TextField& f, const std::u16string& v) {
  switch (f.kind) {
    case TextField::Utf16:
      *static_cast<std::u16string*>(f.at) = v;
      break;
    case TextField::Boxed16:
      *static_cast<TPackedString*>(f.at) = v;
      break;
    case TextField::Cp1251:
      *static_cast<std::string*>(f.at) = formats::to_cp1251(v);
      break;
  }
}

// A double holds each of these types exactly, including the full 32-bit integers, so reading loses
// nothing.
double get_value(const NumericField& f) {
  switch (f.kind) {
    case NumericField::U8:
    case NumericField::Enum:
      return load<uint8_t>(f.at);
    case NumericField::Bool:
      // Any nonzero byte reads as 1.
      return load<uint8_t>(f.at) != 0;
    case NumericField::U16:
      return load<uint16_t>(f.at);
    case NumericField::I32:
      return load<int32_t>(f.at);
    case NumericField::U32:
      return load<uint32_t>(f.at);
    case NumericField::F32:
      return load<float>(f.at);
    case NumericField::F64:
      return load<double>(f.at);
  }
  return 0;
}

void set_value(const NumericField& f, double v, std::string_view path) {
  const auto out_of_range = [&] {
    refuse(VX_E_RANGE, "\"" + std::string(path) + "\" cannot hold " + std::to_string(v));
  };
  // This comes first because the floating-point branches below return without looking at hi.
  if (f.hi == kReadOnly) refuse(VX_E_ARG, "\"" + std::string(path) + "\" is read only");
  if (f.kind == NumericField::F64) return store(f.at, v);
  if (f.kind == NumericField::F32) {
    // Infinities and NaN pass through to a float field; only a finite value too large for float is
    // refused.
    if (std::isfinite(v) && std::fabs(v) > std::numeric_limits<float>::max()) out_of_range();
    return store(f.at, float(v));
  }
  const double lo = f.kind == NumericField::I32 ? double(std::numeric_limits<int32_t>::min()) : 0;
  // Integers are never rounded or clamped. For a byte field with hi 255, 2.5 fails the floor test,
  // and -1 and 256 fail the limits. The casts below rely on this check, as converting an
  // out-of-range double to an integer is undefined.
  if (!std::isfinite(v) || v != std::floor(v) || v < lo || v > f.hi) out_of_range();
  switch (f.kind) {
    case NumericField::U8:
    case NumericField::Enum:
    case NumericField::Bool:
      return store(f.at, uint8_t(v));
    case NumericField::U16:
      return store(f.at, uint16_t(v));
    case NumericField::I32:
      return store(f.at, int32_t(v));
    case NumericField::U32:
      return store(f.at, uint32_t(v));
    default:
      break;
  }
}

}  // namespace vexal::capi
