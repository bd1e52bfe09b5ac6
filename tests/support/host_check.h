// The checks of host programs that run without a test framework: a failed check is printed
// and counted, and the program's exit status tells whether any failed.
#pragma once
#include <cstdio>

inline int failures = 0;
#define CHECK(cond)                                                 \
  do {                                                              \
    if (!(cond)) {                                                  \
      std::printf("%s:%d: %s failed\n", __FILE__, __LINE__, #cond); \
      ++failures;                                                   \
    }                                                               \
  } while (0)
