// Loads libvexal.so like a host, looks exports up by name and calls a few of them.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "vexal/core.h"

int main(int argc, char** argv) {
  std::string lib = argc > 1 ? argv[1] : "libvexal.so";
  void* h = dlopen(lib.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!h) {
    std::fprintf(stderr, "cannot load %s: %s\n", lib.c_str(), dlerror());
    return 1;
  }
  auto add = reinterpret_cast<decltype(&TPhMrkAdd)>(dlsym(h, "TPhMrkAdd"));
  auto implicit = reinterpret_cast<decltype(&TPhMrkImplicit)>(dlsym(h, "TPhMrkImplicit"));
  auto incmod = reinterpret_cast<decltype(&IncMod)>(dlsym(h, "IncMod"));
  if (!add || !implicit || !incmod) {
    std::fprintf(stderr, "missing export\n");
    return 1;
  }
  TPhMrk quarter = implicit(0.25f);
  TPhMrk half = add(quarter, quarter);
  int32_t i = 4;
  bool wrapped = incmod(i, 5);
  std::printf("TPhMrkImplicit(0.25) = %u/16777216, doubled = %u, IncMod(4, 5) -> %d (%s)\n", quarter.value(),
              half.value(), i, wrapped ? "wrapped" : "not wrapped");
  std::printf("TBldStreamCreate looked up with the wrong case: %s\n",
              dlsym(h, "TBldStreamCreate") ? "found (wrong)" : "absent");
  dlclose(h);
  return 0;
}
