/* The checks of the C hosts: a failed one is reported with the library's last message and
   counted, and the host ends with the count (finish()). */
#ifndef VEXAL_TESTS_CAPI_CHECK_H
#define VEXAL_TESTS_CAPI_CHECK_H

#include <stdio.h>

#include "vexal/vexal_c.h"

static int failures = 0;

#define CHECK(cond)                                                                                \
  do {                                                                                             \
    if (!(cond)) {                                                                                 \
      fprintf(stderr, "%s:%d: %s (last error: %s)\n", __FILE__, __LINE__, #cond, vx_last_error()); \
      ++failures;                                                                                  \
    }                                                                                              \
  } while (0)

/* The exit status of a host. */
static int finish(void) {
  if (failures) fprintf(stderr, "%d checks failed\n", failures);
  return failures ? 1 : 0;
}

#endif
