/* A C99 host of the C interface: it includes vexal_c.h alone and is run in a work directory
   that holds the demo's recordings (demo/) and the vexal command's export of one channel of
   each (csv_tolm/, csv_usm/). It checks those channels against the export, builds and saves a
   configuration (host.lfm), streams pulses it makes (pulses.bin) and writes the turns it gets
   (turns_host.txt) for the driver to compare with the C++ stream's, writes a recording, and
   opens a damaged one. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "check.h"
#include "vexal/vexal_c.h"
#ifdef _WIN32
#include <windows.h>
#endif

#define CHANNEL "S1P1B01"

/* The channel against the command's CSV export of it: same count, same units, the same
   Single values and the same axis. */
static void channel_matches_export(const char* recording, const char* csv) {
  vx_recording* r = NULL;
  char units[64], line[256];
  int index;
  int64_t n = -1, got = 0, k = 0;
  double *values, *axis;
  FILE* f;
  CHECK(vx_open(recording, 0, &r) == VX_OK);
  if (!r) return;
  index = vx_channel_index(r, CHANNEL);
  CHECK(index >= 0);
  CHECK(vx_channel_name(r, index, NULL, 0) == sizeof CHANNEL);
  CHECK(vx_channel_units(r, index, units, sizeof units) <= sizeof units);
  n = vx_channel_length(r, index);
  CHECK(n > 100);
  /* Asking with no room gives the count and VX_E_RANGE. */
  CHECK(vx_channel_read(r, index, NULL, NULL, 0, &got) == VX_E_RANGE && got == n);
  values = malloc(sizeof(double) * (size_t)n);
  axis = malloc(sizeof(double) * (size_t)n);
  /* A value short: refused before the read, saying how much room it needs. */
  {
    char says[80];
    snprintf(says, sizeof says, "holds %lld values, room for %lld", (long long)n, (long long)(n - 1));
    CHECK(vx_channel_read(r, index, values, axis, n - 1, &got) == VX_E_RANGE && got == n);
    CHECK(strstr(vx_last_error(), says) != NULL);
  }
  CHECK(vx_channel_read(r, index, values, axis, n, &got) == VX_OK && got == n);
  f = fopen(csv, "r");
  CHECK(f != NULL);
  if (f) {
    char want[80];
    snprintf(want, sizeof want, "%s (%s)", CHANNEL, units);
    CHECK(fgets(line, sizeof line, f) && strstr(line, want));
    while (fgets(line, sizeof line, f)) {
      char* comma = strchr(line, ',');
      CHECK(comma && k < n);
      if (!comma || k >= n) break;
      CHECK(strtod(line, NULL) == axis[k]);
      CHECK((float)strtod(comma + 1, NULL) == (float)values[k]);
      ++k;
    }
    CHECK(k == n);
    fclose(f);
  }
  free(values);
  free(axis);
  vx_close(r);
}

/* One stage of 8 blades: the tacho on channel 0, two pairs on channels 1 and 2. */
enum { BLADES = 8, REVS = 40 };

static vx_config* host_config(void) {
  vx_config* c = NULL;
  double v = 0;
  char name[32];
  CHECK(vx_config_new(&c) == VX_OK);
  if (!c) return NULL;
  CHECK(vx_config_get(c, "CountStage", &v) == VX_OK && v == 1);
  CHECK(vx_config_set(c, "CountSensors", 3) == VX_OK);
  CHECK(vx_config_set(c, "Sensors[0].Chan", 0) == VX_OK);
  CHECK(vx_config_set(c, "Sensors[0].TypeSensor", 4) == VX_OK);
  CHECK(vx_config_set(c, "Sensors[1].Chan", 1) == VX_OK);
  CHECK(vx_config_set(c, "Sensors[2].Chan", 2) == VX_OK);
  CHECK(vx_config_set(c, "Stages[0].TypeStage", 0) == VX_OK);
  CHECK(vx_config_set(c, "Stages[0].CountBlade", BLADES) == VX_OK);
  CHECK(vx_config_set(c, "Stages[0].CountPairs", 2) == VX_OK);
  CHECK(vx_config_set(c, "Stages[0].TachoComb.divisor", 0) == VX_OK);
  CHECK(vx_config_set(c, "Stages[0].TachoComb.sensNumber", 0) == VX_OK);
  CHECK(vx_config_set(c, "Stages[0].Pairs[0].Peak", 1) == VX_OK);
  CHECK(vx_config_set(c, "Stages[0].Pairs[0].Root", 1) == VX_OK);
  CHECK(vx_config_set(c, "Stages[0].Pairs[1].Peak", 2) == VX_OK);
  CHECK(vx_config_set(c, "Stages[0].Pairs[1].Root", 2) == VX_OK);
  CHECK(vx_config_set(c, "UseGates", 0) == VX_OK);
  CHECK(vx_config_set_text(c, "Stages[0].NameStage", "Ступень 1") == VX_OK);
  /* What a field cannot hold is refused, and the field keeps its value. */
  CHECK(vx_config_set(c, "Stages[0].CountBlade", 256) == VX_E_RANGE);
  CHECK(vx_config_set(c, "CountStage", 1.5) == VX_E_RANGE);
  CHECK(vx_config_set(c, "Stages[5].CountBlade", 4) == VX_E_RANGE);
  CHECK(vx_config_set(c, "Stages[0].Blades", 4) == VX_E_ARG);
  CHECK(vx_config_get(c, "Stages[0].CountBlade", &v) == VX_OK && v == BLADES);
  CHECK(vx_config_save(c, "host.lfm") == VX_OK);
  vx_config_free(c);
  /* The stream runs on the configuration as the file gives it back. */
  c = NULL;
  CHECK(vx_config_load("host.lfm", &c) == VX_OK);
  if (!c) return NULL;
  CHECK(vx_config_get(c, "Stages[0].Pairs[1].Peak", &v) == VX_OK && v == 2);
  CHECK(vx_config_get_text(c, "Stages[0].NameStage", name, sizeof name) == strlen("Ступень 1") + 1);
  CHECK(strcmp(name, "Ступень 1") == 0);
  return c;
}

/* Revolutions of a slowly changing length with the blades swinging about their places, a
   stray pulse in one and a blade missing in another: rows that are bad. */
static size_t make_pulses(vx_pulse* out) {
  size_t n = 0;
  uint32_t at = 1000;
  int rev, b, ch;
  for (rev = 0; rev < REVS; ++rev) {
    uint32_t len = (uint32_t)(40000 + 300 * rev + (rev % 3) * 17);
    out[n].ticks = at, out[n].chan = 0, out[n].marker = 0, out[n].reserved = 0, ++n;
    for (b = 0; b < BLADES; ++b)
      for (ch = 1; ch <= 2; ++ch) {
        double phase = (b + 0.4 + 0.02 * sin(0.3 * rev + b + ch)) / BLADES;
        if (rev == 7 && b == 3 && ch == 2) continue;
        out[n].ticks = at + (uint32_t)(phase * len), out[n].chan = (uint8_t)ch, out[n].marker = 0,
        out[n].reserved = 0, ++n;
        if (rev == 12 && b == 5 && ch == 1) out[n] = out[n - 1], out[n].ticks += 50, ++n;
      }
    at += len;
  }
  out[n].ticks = at, out[n].chan = 0, out[n].marker = 0, out[n].reserved = 0, ++n;
  return n;
}

/* Each turn as a line: stage, number, duration, komega, then per row its channel, its flag
   and its marks in 2^-24 of a revolution. */
struct turns {
  FILE* file;
  int64_t count;
};

static void VX_API on_turn(void* ctx, const vx_turn* t) {
  struct turns* to = (struct turns*)ctx;
  FILE* f = to->file;
  int s, b;
  ++to->count;
  fprintf(f, "%d %ld %.17g %.17g", t->stage, (long)t->number, t->duration, t->komega);
  for (s = 0; s < t->sensors; ++s) {
    fprintf(f, " | %d %d", t->channels[s], t->bad[s]);
    for (b = 0; b < t->blades; ++b) fprintf(f, " %ld", (long)(t->marks[s * t->blades + b] * 16777216.0f));
  }
  fputc('\n', f);
}

/* A callback that feeds its own stream (refused) and frees it (done once the feed returns);
   no turn reaches it after that. */
struct reentry {
  vx_stream* stream;
  int turns, refused;
};

static void VX_API free_from_callback(void* ctx, const vx_turn* t) {
  struct reentry* r = (struct reentry*)ctx;
  vx_pulse p = {0, 0, 0, 0};
  (void)t;
  ++r->turns;
  r->refused += vx_stream_feed(r->stream, &p, 1) == VX_E_ARG;
  vx_stream_free(r->stream);
}

static void stream_turns(vx_config* c) {
  static vx_pulse pulses[REVS * (2 * BLADES + 2) + 2];
  size_t n = make_pulses(pulses), at = 0, block = 1;
  FILE* p = fopen("pulses.bin", "wb");
  FILE* out = fopen("turns_host.txt", "wb"); /* "\n" alone, as the reference writes */
  vx_stream* s = NULL;
  struct turns got;
  CHECK(p && out);
  if (!p || !out) return;
  got.file = out;
  got.count = 0;
  CHECK(fwrite(pulses, sizeof(vx_pulse), n, p) == n);
  fclose(p);
  CHECK(sizeof(vx_pulse) == 8);
  CHECK(vx_stream_create(c, 1.0, on_turn, &got, &s) == VX_OK);
  /* Blocks of changing sizes: the turns do not depend on them. */
  while (s && at < n) {
    size_t m = block < n - at ? block : n - at;
    CHECK(vx_stream_feed(s, pulses + at, m) == VX_OK);
    at += m;
    block = block * 3 % 37 + 1;
  }
  /* The tacho's first two pulses open the count with turns of no marks. */
  CHECK(got.count >= REVS && vx_stream_turn_count(s, 0) == got.count);
  vx_stream_free(s);
  fclose(out);
  {
    struct reentry r = {NULL, 0, 0};
    CHECK(vx_stream_create(c, 1.0, free_from_callback, &r, &r.stream) == VX_OK);
    CHECK(vx_stream_feed(r.stream, pulses, n) == VX_OK);
    CHECK(r.turns == 1 && r.refused == 1);
  }
}

/* A DUVA file made here reads back with its channel and its axis. */
static void write_and_read_back(void) {
  vx_recording* r = NULL;
  float v[100];
  double back[100], axis[100];
  int64_t got = 0;
  int i;
  char units[8];
  for (i = 0; i < 100; ++i) v[i] = (float)(i * 0.25 - 3);
  remove("made.usm");
  CHECK(vx_create("made.usm", "rotor", "run 1", &r) == VX_OK);
  CHECK(vx_channel_add(r, "A1", "MPa", 50.0, v, 100) == VX_OK);
  vx_close(r);
  r = NULL;
  CHECK(vx_create("made.usm", "rotor", "run 2", &r) == VX_E_OPEN && r == NULL);
  CHECK(vx_open("made.usm", 0, &r) == VX_OK);
  CHECK(vx_channel_count(r) == 1);
  CHECK(vx_channel_units(r, 0, units, sizeof units) == 4 && strcmp(units, "MPa") == 0);
  CHECK(vx_channel_read(r, 0, back, axis, 100, &got) == VX_OK && got == 100);
  /* Sampled at 50 Hz, yet a DUVA file's axis is the sample number: it keeps no X units. */
  for (i = 0; i < 100 && got == 100; ++i) CHECK(fabs(back[i] - v[i]) < 1e-3 && axis[i] == i);
  CHECK(vx_channel_add(r, "A2", "MPa", 50.0, v, 100) == VX_E_ARG);
  vx_close(r);
}

/* The head of the demo's DUVA file alone: its passports describe far more than it holds. */
static void damaged_is_refused(void) {
  char head[2000];
  size_t n;
  vx_recording* r = (vx_recording*)&n;
  FILE* in = fopen("demo/demo.usm", "rb");
  FILE* out = fopen("damaged.usm", "wb");
  CHECK(in && out);
  if (!in || !out) return;
  n = fread(head, 1, sizeof head, in);
  fwrite(head, 1, n, out);
  fclose(in);
  fclose(out);
  CHECK(vx_open("damaged.usm", 0, &r) == VX_E_READ && r == NULL);
  CHECK(strstr(vx_last_error(), "damaged.usm") != NULL);
}

#ifdef _WIN32
/* The DLL's table names the functions undecorated, as GetProcAddress is asked for them. */
static void undecorated_names(void) {
  static const char* const names[] = {
      "vx_version",       "vx_last_error",          "vx_open",          "vx_create",
      "vx_close",         "vx_channel_count",       "vx_channel_index", "vx_channel_name",
      "vx_channel_units", "vx_channel_length",      "vx_channel_read",  "vx_channel_add",
      "vx_config_load",   "vx_config_new",          "vx_config_save",   "vx_config_free",
      "vx_config_get",    "vx_config_set",          "vx_stream_create", "vx_stream_feed",
      "vx_stream_free",   "vx_find_zone_vibrations"};
  HMODULE dll = LoadLibraryA("vexal.dll");
  size_t i;
  CHECK(dll != NULL);
  for (i = 0; dll && i < sizeof names / sizeof names[0]; ++i) {
    if (GetProcAddress(dll, names[i]) == NULL) fprintf(stderr, "not in the DLL's table: %s\n", names[i]);
    CHECK(GetProcAddress(dll, names[i]) != NULL);
  }
  if (dll) {
    /* Through a function type without parameters, as the compiler wants such casts. */
    typedef int(VX_API * open_fn)(const char*, int, vx_recording**);
    open_fn found = (open_fn)(void (*)(void))GetProcAddress(dll, "vx_open");
    CHECK(found == vx_open);
  }
}
#endif

int main(void) {
  vx_config* c;
  CHECK(vx_version()[0] != '\0');
#ifdef _WIN32
  undecorated_names();
#endif
  channel_matches_export("demo/demo_tolm", "csv_tolm/" CHANNEL ".csv");
  channel_matches_export("demo/demo.usm", "csv_usm/" CHANNEL ".csv");
  c = host_config();
  if (c) stream_turns(c);
  vx_config_free(c);
  write_and_read_back();
  damaged_is_refused();
  return finish();
}
