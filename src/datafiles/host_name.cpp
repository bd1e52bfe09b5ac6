// The host part of a network path.
#include "vexal/utils.h"

VEXAL_API(std::string) GetHostName(const std::string& S) {
#if defined(_WIN32)
  size_t cut = S.rfind('\\');
#else
  size_t cut = S.find_last_of("\\/");
#endif
  return cut == S.npos ? std::string() : S.substr(0, cut);
}
