// Arrays stored in ini files as numbered keys.
#include "vexal/ini_arrays.h"

#include <string>

#include "core/bounded.h"
#include "core/fp.h"
#include "formats/ini_file.h"

namespace {

using vexal::formats::IniStore;

std::u16string key(const std::u16string& ident, int32_t i) {
  std::string n = std::to_string(i);
  std::u16string k = ident;
  k.append(n.begin(), n.end());
  return k;
}

// A file-backed store reads or rewrites its whole file for every key; an array is read from
// one load and written with one save, with the same result on disk. What was written before
// a failure is saved all the same.
template <class F>
void batch(IniStore& ini, bool writes, int32_t n, F each) {
  if (n <= 0) return;
  auto* file = dynamic_cast<vexal::formats::IniFile*>(&ini);
  if (!file) {
    for (int32_t i = 0; i < n; ++i) each(ini, i);
    return;
  }
  vexal::formats::IniLines doc(file->file_name());
  try {
    for (int32_t i = 0; i < n; ++i) each(doc, i);
  } catch (...) {
    if (writes) doc.update();
    throw;
  }
  if (writes) doc.update();
}

void read_floats(IniStore& ini, const std::u16string& s, const std::u16string& id, double def, float* p,
                 int32_t n) {
  vexal::TbigSnglArrV a(p);
  batch(ini, false, n,
        [&](IniStore& d, int32_t i) { a[i] = vexal::fp::to_single(d.read_float(s, key(id, i), def)); });
}
void write_floats(IniStore& ini, const std::u16string& s, const std::u16string& id, float* p, int32_t n) {
  vexal::TbigSnglArrV a(p);
  batch(ini, true, n, [&](IniStore& d, int32_t i) { d.write_float(s, key(id, i), double(a[i])); });
}
void read_ints(IniStore& ini, const std::u16string& s, const std::u16string& id, int32_t def, int32_t* p,
               int32_t n) {
  vexal::TbigIntArrV a(p);
  batch(ini, false, n, [&](IniStore& d, int32_t i) { a[i] = d.read_integer(s, key(id, i), def); });
}
void write_ints(IniStore& ini, const std::u16string& s, const std::u16string& id, int32_t* p, int32_t n) {
  vexal::TbigIntArrV a(p);
  batch(ini, true, n, [&](IniStore& d, int32_t i) { d.write_integer(s, key(id, i), a[i]); });
}
void read_bools(IniStore& ini, const std::u16string& s, const std::u16string& id, bool def, bool* p,
                int32_t n) {
  vexal::TbigBoolArrV a(p);
  batch(ini, false, n, [&](IniStore& d, int32_t i) { a[i] = d.read_bool(s, key(id, i), def); });
}
void write_bools(IniStore& ini, const std::u16string& s, const std::u16string& id, bool* p, int32_t n) {
  vexal::TbigBoolArrV a(p);
  batch(ini, true, n, [&](IniStore& d, int32_t i) { d.write_bool(s, key(id, i), a[i]); });
}

}  // namespace

TCustomIniF::TCustomIniF(std::unique_ptr<IniStore> ini) : fIni(std::move(ini)) {}
TCustomIniF::~TCustomIniF() = default;

TIniF::TIniF(const std::u16string& FileName)
    : TCustomIniF(std::make_unique<vexal::formats::IniFile>(FileName)) {}
TMemIniF::TMemIniF(const std::u16string& FileName)
    : TCustomIniF(std::make_unique<vexal::formats::IniDocument>(FileName)) {}

VEXAL_API(TIniF*) TIniFCreate(const std::u16string& FileName) { return new TIniF(FileName); }
VEXAL_API(TMemIniF*) TMemIniFCreate(const std::u16string& FileName) { return new TMemIniF(FileName); }

#define VEXAL_INI_ARRAYS(Class)                                                                              \
  VEXAL_API(void)                                                                                            \
  Class##ReadFloatArr(Class* self, const std::u16string& Section, const std::u16string& Ident,               \
                      double Default, float* pArr, int32_t N) {                                              \
    read_floats(self->store(), Section, Ident, Default, pArr, N);                                            \
  }                                                                                                          \
  VEXAL_API(void)                                                                                            \
  Class##WriteFloatArr(Class* self, const std::u16string& Section, const std::u16string& Ident, float* pArr, \
                       int32_t N) {                                                                          \
    write_floats(self->store(), Section, Ident, pArr, N);                                                    \
  }                                                                                                          \
  VEXAL_API(void)                                                                                            \
  Class##ReadIntArr(Class* self, const std::u16string& Section, const std::u16string& Ident,                 \
                    int32_t Default, int32_t* pArr, int32_t N) {                                             \
    read_ints(self->store(), Section, Ident, Default, pArr, N);                                              \
  }                                                                                                          \
  VEXAL_API(void)                                                                                            \
  Class##WriteIntArr(Class* self, const std::u16string& Section, const std::u16string& Ident, int32_t* pArr, \
                     int32_t N) {                                                                            \
    write_ints(self->store(), Section, Ident, pArr, N);                                                      \
  }                                                                                                          \
  VEXAL_API(void)                                                                                            \
  Class##ReadBoolArr(Class* self, const std::u16string& Section, const std::u16string& Ident, bool Default,  \
                     bool* pArr, int32_t N) {                                                                \
    read_bools(self->store(), Section, Ident, Default, pArr, N);                                             \
  }                                                                                                          \
  VEXAL_API(void)                                                                                            \
  Class##WriteBoolArr(Class* self, const std::u16string& Section, const std::u16string& Ident, bool* pArr,   \
                      int32_t N) {                                                                           \
    write_bools(self->store(), Section, Ident, pArr, N);                                                     \
  }

VEXAL_INI_ARRAYS(TIniF)
VEXAL_INI_ARRAYS(TMemIniF)
