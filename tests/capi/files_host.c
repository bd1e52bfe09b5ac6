/* Gate files and recording configurations through the C interface: the demo's own files read
   as the vexal command shows them, and new ones written here for the driver (files.sh) to
   read back with vexal inspect. Run in a directory holding the demo's files (demo/). */
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "check.h"
#include "vexal/vexal_c.h"

/* The demo's gate file: one admitting gate per blade and blade sensor, channel 1's first. */
static void demo_gates(void) {
  vx_gates* g = NULL;
  vx_gate gt;
  CHECK(vx_gates_new("demo/demo.gts", &g) == VX_OK);
  CHECK(vx_gates_count(g) == 176);
  CHECK(vx_gates_get(g, 0, &gt) == VX_OK);
  CHECK(gt.chan == 1 && gt.tacho_chan == 0 && gt.blade == 0 && gt.admit == 1);
  CHECK(fabs(gt.left - -0.00022034050) < 1e-9 && fabs(gt.right - 0.01977965981) < 1e-9);
  CHECK(vx_gates_get(g, 176, &gt) == VX_E_ARG);
  vx_gates_free(g);
}

/* Three gates of two channels, one of them rejecting; a removal in between. */
static void new_gates(void) {
  vx_gates* g = NULL;
  vx_gate a = {2, 0, 5, 0, 1, 0, 0.25f, 0.5f}, b = {7, 0, 1, 0, 0, 0, 0.75f, 0.875f}, c = a, back;
  c.blade = 9;
  CHECK(vx_gates_new(NULL, &g) == VX_OK && vx_gates_count(g) == 0);
  CHECK(vx_gates_add(g, &b) == VX_OK);
  CHECK(vx_gates_add(g, &c) == VX_OK);
  CHECK(vx_gates_add(g, &a) == VX_OK);
  /* Channel 2's gates come before channel 7's, in the order they were added. */
  CHECK(vx_gates_get(g, 0, &back) == VX_OK && back.chan == 2 && back.blade == 9);
  CHECK(vx_gates_remove(g, 0) == VX_OK && vx_gates_count(g) == 2);
  CHECK(vx_gates_get(g, 0, &back) == VX_OK && back.blade == 5 && back.left == 0.25f);
  /* Each field in its range, or refused by name with the set unchanged. */
  a.chan = 24;
  CHECK(vx_gates_add(g, &a) == VX_E_RANGE && strstr(vx_last_error(), "chan is out of 0 to 23"));
  a.chan = 23;
  a.blade = 256;
  CHECK(vx_gates_add(g, &a) == VX_E_RANGE && strstr(vx_last_error(), "blade is out of 0 to 255"));
  CHECK(vx_gates_count(g) == 2);
  a.blade = 255;
  CHECK(vx_gates_add(g, &a) == VX_OK && vx_gates_count(g) == 3);
  CHECK(vx_gates_get(g, 2, &back) == VX_OK && back.chan == 23 && back.blade == 255);
  CHECK(vx_gates_remove(g, 2) == VX_OK);
  CHECK(vx_gates_save(g, "made.gts", "made.bld", "made from C") == VX_OK);
  vx_gates_free(g);
  g = NULL;
  CHECK(vx_gates_new("made.gts", &g) == VX_OK && vx_gates_count(g) == 2);
  CHECK(vx_gates_get(g, 1, &back) == VX_OK && back.chan == 7 && back.admit == 0 && back.right == 0.875f);
  vx_gates_free(g);
}

static void recording_configs(void) {
  vx_reccfg* r = NULL;
  double v = 0;
  char text[64];
  CHECK(vx_reccfg_load("demo/demo.rbd", &r) == VX_OK);
  CHECK(vx_reccfg_get(r, "CountBlade", &v) == VX_OK && v == 20);
  CHECK(vx_reccfg_get(r, "Pair1.Root", &v) == VX_OK && v == 1);
  CHECK(vx_reccfg_get(r, "Pair1.Diametr", &v) == VX_OK && v == 1000);
  CHECK(vx_reccfg_get(r, "CompLevel[0].KU", &v) == VX_OK && v == 9);
  CHECK(vx_reccfg_get_text(r, "Comm", text, sizeof text) == sizeof "vexal demo" &&
        !strcmp(text, "vexal demo"));
  CHECK(vx_reccfg_get_text(r, "SensorName[2]", text, sizeof text) == 2 && !strcmp(text, "O"));
  vx_reccfg_free(r);

  r = NULL;
  CHECK(vx_reccfg_new(&r) == VX_OK);
  CHECK(vx_reccfg_set(r, "CountBlade", 12) == VX_OK);
  CHECK(vx_reccfg_set(r, "CountBlade", 101) == VX_E_RANGE);
  CHECK(vx_reccfg_set(r, "Pair2.divisorTacho", 3) == VX_OK);
  CHECK(vx_reccfg_set(r, "CompLevel[31].KD", 200) == VX_OK);
  CHECK(vx_reccfg_set(r, "CompLevel[32].KD", 1) == VX_E_RANGE);
  CHECK(vx_reccfg_set(r, "Pair3.Root", 1) == VX_E_ARG);
  CHECK(vx_reccfg_set_text(r, "Comm", "стенд 4") == VX_OK);
  CHECK(vx_reccfg_set_text(r, "SensorName[32]", "x") == VX_E_RANGE);
  CHECK(vx_reccfg_save(r, "made.rbd") == VX_OK);
  vx_reccfg_free(r);
  r = NULL;
  CHECK(vx_reccfg_load("made.rbd", &r) == VX_OK);
  CHECK(vx_reccfg_get(r, "Pair2.divisorTacho", &v) == VX_OK && v == 3);
  CHECK(vx_reccfg_get(r, "CompLevel[31].KD", &v) == VX_OK && v == 200);
  CHECK(vx_reccfg_get_text(r, "Comm", text, sizeof text) > 0 && !strcmp(text, "стенд 4"));
  vx_reccfg_free(r);
  CHECK(vx_reccfg_load("demo/demo.gts", &r) == VX_E_READ && r == NULL);
}

/* A list started here: the newest name first, a recording's directory logged as its
   descriptor, and the log on disk as the library writes it (code page 1251, CR LF). */
static void recent_files(void) {
  vx_recent* r = NULL;
  char name[128], log[256];
  size_t n;
  FILE* f;
  remove("recentfiles.log");
  CHECK(vx_recent_open(".", 0, &r) == VX_E_OPEN && r == NULL);
  CHECK(vx_recent_open(".", 1, &r) == VX_OK && vx_recent_count(r) == 0);
  CHECK(vx_recent_add(r, "demo/demo.usm") == VX_OK);
  CHECK(vx_recent_add(r, "demo/demo_tolm") == VX_OK);
  CHECK(vx_recent_count(r) == 2);
  CHECK(vx_recent_name(r, 0, name, sizeof name) > 0 && strstr(name, "demo_tolm.tolm") != NULL);
  CHECK(vx_recent_name(r, 1, name, sizeof name) > 0 && strcmp(name, "demo/demo.usm") == 0);
  CHECK(vx_recent_name(r, 2, name, sizeof name) == 0);
  vx_recent_free(r);
  r = NULL;
  CHECK(vx_recent_open(".", 0, &r) == VX_OK && vx_recent_count(r) == 2);
  vx_recent_free(r);
  f = fopen("recentfiles.log", "rb");
  CHECK(f != NULL);
  if (!f) return;
  n = fread(log, 1, sizeof log - 1, f);
  log[n] = '\0';
  fclose(f);
  CHECK(strncmp(log, "demo/demo.usm\r\n", 15) == 0 && strstr(log, "demo_tolm.tolm\r\n") != NULL);
}

int main(void) {
  recent_files();
  demo_gates();
  new_gates();
  recording_configs();
  return finish();
}
