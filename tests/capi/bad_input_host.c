/* Every function of the C interface fed null pointers, handles of another kind, a zeroed
   block in place of a handle and files that are not what they should be: each gives its
   failure value and a message, and none crashes or lets an exception out. */
#include <stdio.h>
#include <string.h>

#include "check.h"
#include "vexal/vexal_c.h"

/* A status call that must fail with code and leave a message. */
#define FAILS(code, call)              \
  do {                                 \
    int st_ = (call);                  \
    CHECK(st_ == (code));              \
    CHECK(vx_last_error()[0] != '\0'); \
  } while (0)

/* Does nothing with a turn. It supplies a callback that is not null, so when a stream is refused
   below, the callback cannot be the reason. */
static void VX_API ignore_turn(void* ctx, const vx_turn* t) {
  (void)ctx;
  (void)t;
}

/* Static, so it starts zeroed. It gives vx_stream_feed a readable pulse, which leaves the handle
   as the only thing wrong with that call. */
static vx_pulse pulse;

/* Every function that takes a recording, with r. */
static void recording_calls(vx_recording* r) {
  char buf[8] = "x";
  double v[4];
  float f[4] = {0};
  /* Starts at 7 so that the check for 0 after the failed read proves the call wrote the count. */
  int64_t n = 7;
  CHECK(vx_channel_count(r) == -1);
  CHECK(vx_channel_index(r, "a") == -1);
  CHECK(vx_channel_name(r, 0, buf, sizeof buf) == 0);
  CHECK(vx_channel_units(r, 0, buf, sizeof buf) == 0);
  CHECK(vx_channel_length(r, 0) == -1);
  FAILS(VX_E_ARG, vx_channel_read(r, 0, v, v, 4, &n));
  CHECK(n == 0);
  FAILS(VX_E_ARG, vx_channel_add(r, "a", "b", 1.0, f, 4));
  /* Closing must leave a foreign block alone: one caller passes a live configuration here and goes
     on using it. */
  vx_close(r);
}

/* Takes c through the configuration, stream creation and stage analysis calls. The other arguments
   are plausible, so the refusals come from the handle. Status calls answer VX_E_ARG, while the
   text getter has no status and answers 0. */
static void config_calls(vx_config* c) {
  double v = 0;
  char buf[8];
  /* Points at a local so that s is not null beforehand; the check after vx_stream_create then
     shows that a failed creation clears its output. */
  vx_stream* s = (vx_stream*)&v;
  FAILS(VX_E_ARG, vx_config_save(c, "never.lfm"));
  FAILS(VX_E_ARG, vx_config_get(c, "dN", &v));
  FAILS(VX_E_ARG, vx_config_set(c, "dN", 1));
  CHECK(vx_config_get_text(c, "FileName", buf, sizeof buf) == 0);
  FAILS(VX_E_ARG, vx_config_set_text(c, "FileName", "a"));
  FAILS(VX_E_ARG, vx_stream_create(c, 1.0, ignore_turn, NULL, &s));
  CHECK(s == NULL);
  {
    float f[4] = {0};
    /* Not zero beforehand, so the check below sees the refused call reset it. */
    int64_t n = 3;
    FAILS(VX_E_ARG, vx_config_set_series(c, 0, 0, 1, f, f, f, 4));
    FAILS(VX_E_ARG, vx_stage_analysis(c, -1));
    FAILS(VX_E_ARG, vx_config_get_series(c, 0, 0, 0, "Stress", f, 4, &n));
    CHECK(n == 0);
  }
  vx_config_free(c);
}

/* A turn count has no status to return, so a bad handle shows as -1. The final free must also take
   the bad handle without harm. */
static void stream_calls(vx_stream* s) {
  FAILS(VX_E_ARG, vx_stream_feed(s, &pulse, 1));
  CHECK(vx_stream_turn_count(s, 0) == -1);
  vx_stream_free(s);
}

static void timecode_calls(vx_timecode* t) {
  uint32_t ticks[2] = {1, 2}, sec = 0, ms = 0;
  FAILS(VX_E_ARG, vx_timecode_feed(t, ticks, 2));
  FAILS(VX_E_ARG, vx_timecode_time(t, &sec, &ms));
  vx_timecode_free(t);
}

static void gates_calls(vx_gates* g) {
  vx_gate gt;
  /* The gate is passed to vx_gates_add as input, so it is cleared rather than handed over with
     indeterminate contents. */
  memset(&gt, 0, sizeof gt);
  CHECK(vx_gates_count(g) == -1);
  FAILS(VX_E_ARG, vx_gates_get(g, 0, &gt));
  FAILS(VX_E_ARG, vx_gates_add(g, &gt));
  FAILS(VX_E_ARG, vx_gates_remove(g, 0));
  FAILS(VX_E_ARG, vx_gates_save(g, "never.gts", NULL, NULL));
  vx_gates_free(g);
}

/* The recorder configuration's counterpart of config_calls: status calls fail with VX_E_ARG, the
   text getter returns 0, and the free must ignore what is not its own. */
static void reccfg_calls(vx_reccfg* r) {
  double v = 0;
  char buf[8];
  FAILS(VX_E_ARG, vx_reccfg_save(r, "never.rbd"));
  FAILS(VX_E_ARG, vx_reccfg_get(r, "Plate", &v));
  FAILS(VX_E_ARG, vx_reccfg_set(r, "Plate", 1));
  CHECK(vx_reccfg_get_text(r, "Comm", buf, sizeof buf) == 0);
  FAILS(VX_E_ARG, vx_reccfg_set_text(r, "Comm", "a"));
  vx_reccfg_free(r);
}

/* Handles of each kind through every family's functions: NULL, a zeroed block and a real
   handle of another kind. */
static void bad_handles(void) {
  /* The double member gives the block an alignment fit for being addressed as a handle, and the
     256 bytes give a function something to read when it inspects the supposed handle. */
  union {
    char bytes[256];
    double align;
  } zero;
  vx_config* cfg = NULL;
  vx_timecode* tc = NULL;
  memset(&zero, 0, sizeof zero);
  /* Two kinds of real handle are needed because no family may be given its own: cfg goes to every
     family but config_calls, which gets tc, and reccfg_calls gets tc too. */
  CHECK(vx_config_new(&cfg) == VX_OK);
  CHECK(vx_timecode_new(VX_TIME_SEV, 0.025, &tc) == VX_OK);

  recording_calls(NULL);
  recording_calls((vx_recording*)&zero);
  recording_calls((vx_recording*)cfg);
  config_calls(NULL);
  config_calls((vx_config*)&zero);
  config_calls((vx_config*)tc);
  stream_calls(NULL);
  stream_calls((vx_stream*)&zero);
  stream_calls((vx_stream*)cfg);
  timecode_calls(NULL);
  timecode_calls((vx_timecode*)&zero);
  timecode_calls((vx_timecode*)cfg);
  gates_calls(NULL);
  gates_calls((vx_gates*)&zero);
  gates_calls((vx_gates*)cfg);
  reccfg_calls(NULL);
  reccfg_calls((vx_reccfg*)&zero);
  reccfg_calls((vx_reccfg*)tc);

  /* The real handles still work after all that. */
  {
    double v = 0;
    uint32_t sec = 1;
    /* By now cfg has been through the close or free function of four other families. Reading the
       one stage of a new configuration shows that none of them released it. */
    CHECK(vx_config_get(cfg, "CountStage", &v) == VX_OK && v == 1);
    /* sec starts at 1, so finding 0 proves it was written. The milliseconds are not wanted, and a
       null pointer for them is accepted. */
    CHECK(vx_timecode_time(tc, &sec, NULL) == VX_OK && sec == 0);
  }
  vx_config_free(cfg);
  vx_timecode_free(tc);
}

/* Null pointers where a function needs one, with otherwise good arguments. */
static void null_arguments(void) {
  vx_recent* rc_list = NULL;
  vx_recording* r = NULL;
  vx_config* c = NULL;
  vx_stream* s = NULL;
  vx_timecode* t = NULL;
  float f[4] = {1, 2, 3, 4};
  double v = 0;
  int64_t n = 0;
  FAILS(VX_E_ARG, vx_open(NULL, 0, &r));
  FAILS(VX_E_ARG, vx_open("x.usm", 0, NULL));
  FAILS(VX_E_ARG, vx_create(NULL, "p", "t", &r));
  FAILS(VX_E_ARG, vx_create("x.usm", "p", "t", NULL));
  FAILS(VX_E_ARG, vx_config_load(NULL, &c));
  FAILS(VX_E_ARG, vx_config_load("x.lfm", NULL));
  FAILS(VX_E_ARG, vx_config_new(NULL));
  FAILS(VX_E_ARG, vx_timecode_new(VX_TIME_SEV, 0.025, NULL));
  /* The kind 2 is refused although the other arguments are good; the next call has a good kind and
     a zero in second place. */
  FAILS(VX_E_ARG, vx_timecode_new(2, 0.025, &t));
  FAILS(VX_E_ARG, vx_timecode_new(VX_TIME_IRIG, 0, &t));
  FAILS(VX_E_ARG, vx_find_zone_vibrations(NULL, f, 4, 100, f, f));
  FAILS(VX_E_ARG, vx_find_zone_vibrations(f, f, 4, 100, NULL, f));
  FAILS(VX_E_ARG, vx_find_zone_vibrations(f, f, -1, 100, f, f));
  vx_close(NULL);
  vx_config_free(NULL);
  vx_stream_free(NULL);
  vx_timecode_free(NULL);
  vx_gates_free(NULL);
  vx_reccfg_free(NULL);
  vx_recent_free(NULL);
  CHECK(vx_recent_count(NULL) == -1);
  CHECK(vx_recent_name(NULL, 0, NULL, 0) == 0);
  FAILS(VX_E_ARG, vx_recent_add(NULL, "a.usm"));
  /* The address of a double holding zero stands in for a handle of the wrong kind, the same idea
     as the zeroed block above. */
  FAILS(VX_E_ARG, vx_recent_add((vx_recent*)&v, "a.usm"));
  FAILS(VX_E_ARG, vx_recent_open(NULL, 1, &rc_list));
  FAILS(VX_E_ARG, vx_recent_open(".", 1, NULL));
  /* Here the arguments are good and only the directory is absent, so the code is VX_E_OPEN instead
     of VX_E_ARG. */
  FAILS(VX_E_OPEN, vx_recent_open("missing", 1, &rc_list));
  CHECK(rc_list == NULL);
  FAILS(VX_E_ARG, vx_gates_new("", NULL));
  FAILS(VX_E_ARG, vx_reccfg_new(NULL));
  FAILS(VX_E_ARG, vx_reccfg_load(NULL, NULL));
  {
    vx_gates* g = NULL;
    vx_reccfg* rc = NULL;
    vx_gate gt;
    /* A null path is allowed and gives an empty set, which is why asking for gate 0 below fails
       even with a good output pointer. */
    CHECK(vx_gates_new(NULL, &g) == VX_OK);
    FAILS(VX_E_ARG, vx_gates_add(g, NULL));
    FAILS(VX_E_ARG, vx_gates_get(g, 0, &gt));
    FAILS(VX_E_ARG, vx_gates_get(g, 0, NULL));
    FAILS(VX_E_ARG, vx_gates_remove(g, -1));
    FAILS(VX_E_ARG, vx_gates_save(g, NULL, NULL, NULL));
    vx_gates_free(g);
    CHECK(vx_reccfg_new(&rc) == VX_OK);
    FAILS(VX_E_ARG, vx_reccfg_get(rc, NULL, &v));
    FAILS(VX_E_ARG, vx_reccfg_get(rc, "Plate", NULL));
    FAILS(VX_E_ARG, vx_reccfg_set(rc, "Pair1", 1));
    FAILS(VX_E_ARG, vx_reccfg_set_text(rc, "Comm", NULL));
    FAILS(VX_E_ARG, vx_reccfg_save(rc, NULL));
    vx_reccfg_free(rc);
  }

  /* A real recording, configuration and stream with null buffers and bad indexes. */
  CHECK(vx_create("made.usm", NULL, NULL, &r) == VX_OK);
  FAILS(VX_E_ARG, vx_channel_add(r, "a", "b", 10.0, NULL, 4));
  FAILS(VX_E_ARG, vx_channel_add(r, "a", "b", 0.0, f, 4));
  FAILS(VX_E_ARG, vx_channel_add(r, "a", "b", 10.0, f, -1));
  /* Null name and units are accepted. The three refused calls before this one added nothing, so
     this channel gets index 0 and index 1 stays unused, as the name and length checks below
     confirm. */
  CHECK(vx_channel_add(r, NULL, NULL, 10.0, f, 4) == VX_OK);
  CHECK(vx_channel_index(r, NULL) == -1);
  CHECK(vx_channel_name(r, 1, NULL, 0) == 0);
  CHECK(vx_channel_name(r, -1, NULL, 0) == 0);
  CHECK(vx_channel_length(r, 1) == -1);
  FAILS(VX_E_ARG, vx_channel_read(r, 0, &v, NULL, 4, NULL));
  /* Room for 4 values is claimed but neither buffer is given, which is an argument error, not a
     request for the count. */
  FAILS(VX_E_ARG, vx_channel_read(r, 0, NULL, NULL, 4, &n));
  FAILS(VX_E_ARG, vx_channel_read(r, 0, &v, NULL, -1, &n));
  FAILS(VX_E_ARG, vx_channel_read(r, 2, &v, NULL, 4, &n));
  vx_close(r);

  CHECK(vx_config_new(&c) == VX_OK);
  FAILS(VX_E_ARG, vx_config_get(c, NULL, &v));
  FAILS(VX_E_ARG, vx_config_get(c, "dN", NULL));
  FAILS(VX_E_ARG, vx_config_set(c, NULL, 1));
  FAILS(VX_E_ARG, vx_config_set_text(c, "FileName", NULL));
  FAILS(VX_E_ARG, vx_config_save(c, NULL));
  CHECK(vx_config_get_text(c, NULL, NULL, 0) == 0);
  /* Each of the three refused calls has one thing wrong: no callback, a zero second argument, or
     nowhere to put the stream. The fourth has none of these and succeeds. */
  FAILS(VX_E_ARG, vx_stream_create(c, 1.0, NULL, NULL, &s));
  FAILS(VX_E_ARG, vx_stream_create(c, 0.0, ignore_turn, NULL, &s));
  FAILS(VX_E_ARG, vx_stream_create(c, 1.0, ignore_turn, NULL, NULL));
  CHECK(vx_stream_create(c, 1.0, ignore_turn, NULL, &s) == VX_OK);
  FAILS(VX_E_ARG, vx_stream_feed(s, NULL, 3));
  /* A null block is fine when its count is 0; the call above fails because it promises 3 pulses. */
  CHECK(vx_stream_feed(s, NULL, 0) == VX_OK);
  CHECK(vx_stream_turn_count(s, 5) == -1);
  CHECK(vx_stream_turn_count(s, -1) == -1);
  vx_stream_free(s);
  /* The stage analysis's series: null arrays, places and sizes out of range. */
  FAILS(VX_E_ARG, vx_config_set_series(c, 0, 0, 1, NULL, f, f, 4));
  FAILS(VX_E_ARG, vx_config_set_series(c, 0, 0, 1, f, NULL, f, 4));
  FAILS(VX_E_ARG, vx_config_set_series(c, 0, 0, 1, f, f, NULL, 4));
  FAILS(VX_E_ARG, vx_config_set_series(c, 5, 0, 1, f, f, f, 4));
  FAILS(VX_E_ARG, vx_config_set_series(c, 0, 16, 1, f, f, f, 4));
  FAILS(VX_E_ARG, vx_config_set_series(c, 0, 0, 0, f, f, f, 4));
  FAILS(VX_E_ARG, vx_config_set_series(c, 0, 0, 256, f, f, f, 4));
  FAILS(VX_E_ARG, vx_config_set_series(c, 0, 0, 1, f, f, f, -1));
  /* With no points the arrays are not needed, so null is accepted for all three. */
  CHECK(vx_config_set_series(c, 0, 0, 1, NULL, NULL, NULL, 0) == VX_OK);
  FAILS(VX_E_ARG, vx_stage_analysis(c, 5));
  /* -1 is a valid argument to the analysis, so the first refused negative is -2. */
  FAILS(VX_E_ARG, vx_stage_analysis(c, -2));
  FAILS(VX_E_ARG, vx_config_get_series(c, 0, 0, 0, NULL, f, 4, &n));
  FAILS(VX_E_ARG, vx_config_get_series(c, 0, 0, 0, "Stress", f, 4, NULL));
  FAILS(VX_E_ARG, vx_config_get_series(c, 0, 0, 255, "Stress", f, 4, &n));
  FAILS(VX_E_ARG, vx_config_get_series(c, -1, 0, 0, "Stress", f, 4, &n));
  FAILS(VX_E_ARG, vx_config_get_series(c, 0, 0, 0, "Stress", f, -1, &n));
  CHECK(vx_timecode_new(VX_TIME_SEV, 0.025, &t) == VX_OK);
  FAILS(VX_E_ARG, vx_timecode_feed(t, NULL, 2));
  CHECK(vx_timecode_time(t, NULL, NULL) == VX_OK);
  vx_timecode_free(t);
  vx_config_free(c);
}

/* Field names that do not exist or do not parse. */
static void bad_fields(void) {
  /* Names that must give VX_E_ARG, for reading and writing alike. A negative or non-numeric index
     belongs here, since it does not parse as an index at all. */
  static const char* const unknown[] = {"",
                                        "Stages",
                                        "Stages[0]",
                                        "Stages[0].",
                                        ".dN",
                                        "dN[0]",
                                        "Xn",
                                        "Stages[x].Q",
                                        "Stages[-1].Q",
                                        "Stages[0].Pairs.Peak",
                                        "Stages[0]Q",
                                        "Sensors[0].NameSensor",
                                        "Range[0]._From",
                                        "Stages[0].Pairs[0].NamePair"};
  /* Well-formed names whose index is too large. These must give VX_E_RANGE, so a caller can tell a
     wrong name from a wrong place. */
  static const char* const beyond[] = {"Stages[5].Q",
                                       "Sensors[96].Chan",
                                       "Stages[0].Pairs[16].Peak",
                                       "Xn[32]",
                                       "Stages[0].Pairs[0].NumberBlade[256]",
                                       "Stages[0].OrderHarm[99999999]"};
  vx_config* c = NULL;
  double v;
  size_t i;
  char buf[4];
  CHECK(vx_config_new(&c) == VX_OK);
  for (i = 0; i < sizeof unknown / sizeof unknown[0]; ++i) {
    FAILS(VX_E_ARG, vx_config_get(c, unknown[i], &v));
    FAILS(VX_E_ARG, vx_config_set(c, unknown[i], 0));
  }
  for (i = 0; i < sizeof beyond / sizeof beyond[0]; ++i) {
    FAILS(VX_E_RANGE, vx_config_get(c, beyond[i], &v));
    FAILS(VX_E_RANGE, vx_config_set(c, beyond[i], 0));
  }
  /* The text functions do not convert numbers: reading a numeric field as text gives 0, and
     writing one as text is refused even when the text is a number. */
  CHECK(vx_config_get_text(c, "dN", buf, sizeof buf) == 0);
  FAILS(VX_E_ARG, vx_config_set_text(c, "CountStage", "1"));
  FAILS(VX_E_RANGE, vx_config_set(c, "Mode", 2));
  FAILS(VX_E_RANGE, vx_config_set(c, "UseGates", -1));
  FAILS(VX_E_RANGE, vx_config_set(c, "Stages[0].Pairs[0].Peak", 65536));
  FAILS(VX_E_RANGE, vx_config_set(c, "NomRotation", 1e39));
  /* 0.0 / 0.0 is not a number and compares unequal to 0, so the value passed is 2147483648, one
     above the largest signed 32-bit integer. */
  FAILS(VX_E_RANGE, vx_config_set(c, "n", 0.0 / 0.0 == 0 ? 1 : 2147483648.0));
  vx_config_free(c);
}

/* Files that are missing, directories, or not files of the system. */
static void bad_files(void) {
  vx_recording* r = NULL;
  vx_config* c = NULL;
  FILE* f = fopen("junk.usm", "wb");
  CHECK(f != NULL);
  if (f) {
    fputs("not a recording at all, only some text that is long enough to be read", f);
    fclose(f);
  }
  f = fopen("junk.lfm", "wb");
  if (f) {
    fputs("not a configuration", f);
    fclose(f);
  }
  FAILS(VX_E_OPEN, vx_open("missing.usm", 0, &r));
  FAILS(VX_E_OPEN, vx_open("missing/missing.tolm", 0, &r));
  /* This file exists and opens, so the failure comes from its contents: VX_E_READ, where the
     missing files above give VX_E_OPEN. */
  FAILS(VX_E_READ, vx_open("junk.usm", 0, &r));
  FAILS(VX_E_READ, vx_open("junk.usm", 1, &r));
  CHECK(r == NULL);
  FAILS(VX_E_OPEN, vx_config_load("missing.lfm", &c));
  {
    vx_gates* g = NULL;
    vx_reccfg* rc = NULL;
    FAILS(VX_E_OPEN, vx_gates_new("missing.gts", &g));
    /* The text file written as junk.lfm serves for the gates and the recorder configuration too,
       as it is no valid file of either kind. */
    FAILS(VX_E_READ, vx_gates_new("junk.lfm", &g));
    FAILS(VX_E_OPEN, vx_reccfg_load("missing.rbd", &rc));
    FAILS(VX_E_READ, vx_reccfg_load("junk.lfm", &rc));
    CHECK(g == NULL && rc == NULL);
  }
  FAILS(VX_E_READ, vx_config_load("junk.lfm", &c));
  CHECK(c == NULL);
  /* vx_create does not overwrite: junk.usm was written above, so creating it again fails with
     VX_E_OPEN. */
  FAILS(VX_E_OPEN, vx_create("junk.usm", "p", "t", &r));
  CHECK(vx_config_new(&c) == VX_OK);
  FAILS(VX_E_OPEN, vx_config_save(c, "missing/x.lfm"));
  vx_config_free(c);
}

int main(void) {
  /* Must come before any other call, since the later failures leave messages behind. */
  CHECK(vx_last_error()[0] == '\0');
  /* A file left by an earlier run would make vx_create in null_arguments fail, because it refuses
     a name that exists. */
  remove("made.usm");
  bad_handles();
  null_arguments();
  bad_fields();
  bad_files();
  /* A buffer too small for a message-sized text still gets a terminated, whole-character cut. */
  {
    vx_config* c = NULL;
    char buf[6];
    CHECK(vx_config_new(&c) == VX_OK);
    CHECK(vx_config_set_text(c, "NmGates", "абвгд") == VX_OK);
    /* Five letters of two UTF-8 bytes each and the terminator make 11, the size needed and not the
       size written. The buffer of 6 leaves 5 bytes for text: two letters take 4, a third would
       need 6, so the cut falls after the second. */
    CHECK(vx_config_get_text(c, "NmGates", buf, sizeof buf) == 11);
    CHECK(strcmp(buf, "аб") == 0);
    vx_config_free(c);
  }
  return finish();
}
