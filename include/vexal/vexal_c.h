/* The C interface of the library, for hosts that are not C++ built with its toolchain (C, C#,
   Python ctypes, LabVIEW, MATLAB): opaque handles over the same objects as the C++ interface.

   Conventions of every function here:
   - Strings are UTF-8 and zero-terminated. A text the library hands out is written into the
     caller's buffer (buf, size): at most size bytes including the zero, cut at a character's
     boundary; the function returns the size the whole text needs including the zero, so a
     host may ask with size 0 (buf may then be NULL) and call again.
   - A function that can fail returns an int status (VX_OK or a VX_E_ code) and sets the
     calling thread's message, which vx_last_error() gives until the next failure on that
     thread. No C++ exception leaves a vx_ function, and none travels through a callback of
     the host.
   - Handles are the caller's from the call that made them until the matching free or close,
     which take NULL as well. A handle of another kind, or NULL, is refused with VX_E_ARG; a
     handle that was freed must not be passed again.
   - Threads: the library starts no thread. One handle is used by one thread at a time;
     different handles may live on different threads. vx_last_error is per thread. */
#ifndef VEXAL_VEXAL_C_H
#define VEXAL_VEXAL_C_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32) && !defined(_WIN64)
#define VX_API __stdcall
#else
#define VX_API
#endif

#if defined(_WIN32)
#if defined(VEXAL_BUILDING)
#define VX_EXPORT __declspec(dllexport)
#else
#define VX_EXPORT __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define VX_EXPORT __attribute__((visibility("default")))
#else
#define VX_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

enum {
  VX_OK = 0,
  VX_E_ARG = 1,    /* a bad argument: NULL, a handle of another kind, an index out of range */
  VX_E_OPEN = 2,   /* a file that cannot be opened or created */
  VX_E_READ = 3,   /* a damaged or foreign file */
  VX_E_WRITE = 4,  /* a write that failed */
  VX_E_RANGE = 5,  /* a value out of its field's range, an index beyond a field's array, a
                      buffer too small */
  VX_E_MEMORY = 6, /* out of memory */
  VX_E_OTHER = 7   /* any other failure of the library */
};

typedef struct vx_recording vx_recording;
typedef struct vx_config vx_config;
typedef struct vx_stream vx_stream;
typedef struct vx_timecode vx_timecode;
typedef struct vx_gates vx_gates;
typedef struct vx_reccfg vx_reccfg;
typedef struct vx_recent vx_recent;

/* "MAJOR.MINOR" of the loaded library; static, never freed. */
VX_EXPORT const char* VX_API vx_version(void);
/* The calling thread's message of its last failure ("" before any); valid until that thread's
   next vx_ call. */
VX_EXPORT const char* VX_API vx_last_error(void);

/* ---- Recordings: a TOLM recording (its descriptor, or the directory holding it) or a DUVA
   file (a name holding ".usm"). ---- */

/* Opens a recording; append 0 for reading, non-zero to add channels too. A file that is not a
   recording of the kind its name says, or is damaged, is refused with VX_E_READ before any
   value is taken from it; a missing or unreadable file gives VX_E_OPEN. *out is set to the new
   handle (NULL on failure); release it with vx_close. */
VX_EXPORT int VX_API vx_open(const char* path, int append, vx_recording** out);
/* Creates a new recording: a DUVA file when path holds ".usm", else a TOLM recording whose
   descriptor is path. product and test name the title (NULL is ""). An existing file is not
   replaced (VX_E_OPEN). Release the handle with vx_close. */
VX_EXPORT int VX_API vx_create(const char* path, const char* product, const char* test, vx_recording** out);
/* Closes the recording; what was added is on disk already. NULL is allowed. */
VX_EXPORT void VX_API vx_close(vx_recording* r);
/* The number of channels, or -1 for a bad handle. */
VX_EXPORT int VX_API vx_channel_count(const vx_recording* r);
/* The index of the first channel named exactly name, -1 when absent or on a bad argument. */
VX_EXPORT int VX_API vx_channel_index(const vx_recording* r, const char* name);
/* The channel's name and its value units (see the buffer convention); 0 for a bad handle or
   index. */
VX_EXPORT size_t VX_API vx_channel_name(const vx_recording* r, int index, char* buf, size_t size);
VX_EXPORT size_t VX_API vx_channel_units(const vx_recording* r, int index, char* buf, size_t size);
/* The number of values of the channel; -1 for a bad handle or index. */
VX_EXPORT int64_t VX_API vx_channel_length(const vx_recording* r, int index);
/* Reads the channel: values[k] its scaled values (Singles, as the library's 32-bit read and
   the vexal command give them), axis[k] (axis may be NULL) its X values where it has them,
   else the time of each sample in seconds, or k / frequency in the channel's X units; in a
   DUVA file, which keeps no X units, the sample number k. *count
   gets the number of values; capacity below that reads nothing and gives VX_E_RANGE (ask with
   capacity 0 and NULL arrays). */
VX_EXPORT int VX_API vx_channel_read(const vx_recording* r, int index, double* values, double* axis,
                                     int64_t capacity, int64_t* count);
/* Appends a channel of n values sampled at freq (Hz) as 32-bit floats. name and units NULL is
   "". The recording must be open for appending (vx_create, or vx_open with append). */
VX_EXPORT int VX_API vx_channel_add(vx_recording* r, const char* name, const char* units, double freq,
                                    const float* values, int64_t n);

/* ---- Measurement configurations (".lfm"). Numeric fields by their names in the
   configuration: "CountStage", "dN", "Stages[0].CountBlade", "Stages[0].TachoComb.divisor",
   "Stages[0].Pairs[1].Peak", "Sensors[2].Chan", arrays as "Xn[3]" or
   "Stages[0].Pairs[0].NumberBlade[4]". Booleans are 0 or 1, enumerations their number. The
   analysis results are fields too: "Stages[0].Pairs[0].stStress[3]", "Stages[0].ResAmplitude[3]".
   Texts go through vx_config_get_text / vx_config_set_text: "FileName", "NmGates",
   "Stages[0].NameStage", "Stages[0].Pairs[0].NamePair", "Sensors[0].NameSensor", ... ---- */

/* Loads a configuration file. VX_E_OPEN when it cannot be opened, VX_E_READ when it is not a
   measurement configuration or is damaged. Release with vx_config_free. */
VX_EXPORT int VX_API vx_config_load(const char* path, vx_config** out);
/* The default configuration (one shrouded stage of 20 blades, one pair, three sensors). */
VX_EXPORT int VX_API vx_config_new(vx_config** out);
/* Writes the file; a failed save leaves an old file of that name intact (VX_E_WRITE).
   VX_E_RANGE when a field holds what the file cannot keep. */
VX_EXPORT int VX_API vx_config_save(const vx_config* c, const char* path);
/* Releases the handle. A stream made from it keeps the configuration until it is freed. */
VX_EXPORT void VX_API vx_config_free(vx_config* c);
/* A numeric field: VX_E_ARG for an unknown name, VX_E_RANGE for an index beyond the field's
   array or (set) a value the field cannot hold (a fraction for an integer, out of its type). */
VX_EXPORT int VX_API vx_config_get(const vx_config* c, const char* field, double* value);
VX_EXPORT int VX_API vx_config_set(vx_config* c, const char* field, double value);
/* A text field (buffer convention; 0 for an unknown field). */
VX_EXPORT size_t VX_API vx_config_get_text(const vx_config* c, const char* field, char* buf, size_t size);
VX_EXPORT int VX_API vx_config_set_text(vx_config* c, const char* field, const char* text);

/* ---- Recording configurations (".rbd"): the recorded channels, comparator levels, sensor
   names, the two live control pairs, blade and mark numbering. Numeric fields: "CountChannel",
   "Channels[3]", "Plate", "Pair1.Root", "Pair2.divisorTacho", "CountBlade", "CountImpuls",
   "Impuls[5]", "OrderBlade[5]", "CompLevel[2].KU", "CompLevel[2].KD", "TypeSensor[4]", "AxisX",
   "SizeBuf", "Astop", "Incrmodule", "Astart", "Trace", "aFreq"; texts "FileName",
   "PlayFileName", "Comm", "GateFileName", "SensorName[4]". Status codes as for measurement
   configurations. ---- */

VX_EXPORT int VX_API vx_reccfg_new(vx_reccfg** out); /* the default configuration */
VX_EXPORT int VX_API vx_reccfg_load(const char* path, vx_reccfg** out);
VX_EXPORT int VX_API vx_reccfg_save(const vx_reccfg* c, const char* path);
VX_EXPORT void VX_API vx_reccfg_free(vx_reccfg* c);
VX_EXPORT int VX_API vx_reccfg_get(const vx_reccfg* c, const char* field, double* value);
VX_EXPORT int VX_API vx_reccfg_set(vx_reccfg* c, const char* field, double value);
VX_EXPORT size_t VX_API vx_reccfg_get_text(const vx_reccfg* c, const char* field, char* buf, size_t size);
VX_EXPORT int VX_API vx_reccfg_set_text(vx_reccfg* c, const char* field, const char* text);

/* ---- The blade stream: pulses of the device channels in, per stage every revolution as a
   turn with a phase mark per sensor and blade. ---- */

typedef struct vx_pulse {
  uint32_t ticks; /* counter value at the pulse */
  uint8_t chan;   /* device channel, 0 to 31 (others are ignored) */
  uint8_t marker;
  uint16_t reserved;
} vx_pulse;

typedef struct vx_turn {
  int stage, sensors, blades;
  int64_t number;      /* revolution of the stage, from 0 */
  double duration;     /* ticks times the tick length, in its unit */
  double komega;       /* relative change of speed against the revolution before */
  const int* channels; /* [sensors]: the device channel of each row */
  const uint8_t* bad;  /* [sensors]: 1 when the row did not get one pulse per blade */
  const float* marks;  /* [sensors * blades], fractions of the revolution, row by row */
} vx_turn;

/* Called for each finished revolution, on the thread that feeds, during vx_stream_feed. The
   turn and its arrays are valid during the call only. It must not feed or free its stream
   (a feed from it is refused, a free waits for the feed's end). */
typedef void(VX_API* vx_turn_fn)(void* ctx, const vx_turn* turn);

/* A stream over configuration c with tick_us millionths of the duration unit per tick (1.0:
   microsecond ticks and durations in seconds). fn (not NULL) gets ctx with every turn. The
   stream keeps the configuration alive and reads it as it stands: the configuration's handle
   and its streams belong to one thread at a time. VX_E_RANGE for a configuration the stream
   cannot be built from. Release with vx_stream_free. */
VX_EXPORT int VX_API vx_stream_create(const vx_config* c, double tick_us, vx_turn_fn fn, void* ctx,
                                      vx_stream** out);
/* Feeds n pulses in arrival order; blocks may follow one another at any size. When a pulse
   fails, the pulses after it are not taken. */
VX_EXPORT int VX_API vx_stream_feed(vx_stream* s, const vx_pulse* pulses, size_t n);
/* Releases the stream; NULL is allowed. */
VX_EXPORT void VX_API vx_stream_free(vx_stream* s);
/* Revolutions delivered so far for a stage, -1 for a bad handle or stage. */
VX_EXPORT int64_t VX_API vx_stream_turn_count(const vx_stream* s, int stage);

/* ---- Analyses on plain arrays. ---- */

/* The resonance curve and the stall series of one blade: its stress over rpm (n samples each)
   split into speed bands of width dN rpm, each fitted with a parabola; curve[n] and stall[n]
   (stall = stress - curve) are written. n of 2 or less writes zeros. */
VX_EXPORT int VX_API vx_find_zone_vibrations(const float* stress, const float* rpm, int64_t n, double dN,
                                             float* curve, float* stall);

/* ---- Angular gates: windows of the revolution per device channel that admit (or reject)
   blade pulses; a configuration with UseGates 1 gives its stream the gate file NmGates. ---- */

typedef struct vx_gate {
  int chan;       /* device channel, 0 to 23 */
  int tacho_chan; /* the tacho channel the phases count from */
  int blade;
  int adj_chan;
  int admit; /* 1: an admitting gate, 0: a rejecting one */
  int marker;
  float left, right; /* the window, fractions of the revolution */
} vx_gate;

/* A gate set: empty for path NULL, else the gate file's (VX_E_OPEN, VX_E_READ). Release with
   vx_gates_free. */
VX_EXPORT int VX_API vx_gates_new(const char* path, vx_gates** out);
VX_EXPORT void VX_API vx_gates_free(vx_gates* g);
/* The number of gates over all channels (channel 0's first), -1 for a bad handle. */
VX_EXPORT int VX_API vx_gates_count(const vx_gates* g);
VX_EXPORT int VX_API vx_gates_get(const vx_gates* g, int index, vx_gate* out);
/* Appends a gate to its channel's list (VX_E_RANGE for a channel above 23 or a field above
   255); removing shifts the later gates of the set down by one. */
VX_EXPORT int VX_API vx_gates_add(vx_gates* g, const vx_gate* gate);
VX_EXPORT int VX_API vx_gates_remove(vx_gates* g, int index);
/* Writes the gate file path (".gts" is put on it) naming the recording it belongs to and a
   text; both may be NULL. */
VX_EXPORT int VX_API vx_gates_save(const vx_gates* g, const char* path, const char* recording,
                                   const char* text);

/* ---- The stage analysis on a configuration: the host hands over what each sensor pair
   recorded, runs the analysis of a stage (free-standing or shrouded by its TypeStage), and reads
   the results: per-blade statistics as fields ("Stages[0].Pairs[0].stStress[3]", "...Mean[3]",
   "...RMS[3]", "Stages[0].ResAmplitude[3]", "DangerCount", ...) and per-blade series through
   vx_config_get_series. The handle owns everything; the arrays of a run are released with the
   next run or with vx_config_free. ---- */

/* The series pair of stage recorded over n revolutions: amplitude[b * n + k] of blade b (blades
   rows, at least the stage's CountBlade when it is analysed), rpm[n] and time[n] (seconds).
   Copied. n 0 forgets the pair's series (it then recorded nothing). */
VX_EXPORT int VX_API vx_config_set_series(vx_config* c, int stage, int pair, int blades,
                                          const float* amplitude, const float* rpm, const float* time,
                                          int64_t n);
/* Analyses stage (0 to CountStage - 1) or, for -1, every stage below CountStage, with the
   configuration's settings (Mode, dN, Method, the filters, ...); only checked pairs. */
VX_EXPORT int VX_API vx_stage_analysis(vx_config* c, int stage);
/* A result series of the last analysis for one blade of a pair: which is "Ampl" (the residual
   amplitude), "MiddleLine", "Velocity", "Stress", "ResonanceCurve" or "StallingOscill". *count
   gets the pair's length (0 before an analysis or for a pair that recorded nothing); capacity
   below it reads nothing and gives VX_E_RANGE. */
VX_EXPORT int VX_API vx_config_get_series(const vx_config* c, int stage, int pair, int blade,
                                          const char* which, float* values, int64_t capacity, int64_t* count);

/* ---- The recent-files list: "recentfiles.log" in the application's directory, the same log
   the application's menu shows. ---- */

/* The list of dir's log; a missing log gives VX_E_OPEN unless create is non-zero, which starts
   an empty one. Release with vx_recent_free. */
VX_EXPORT int VX_API vx_recent_open(const char* dir, int create, vx_recent** out);
VX_EXPORT void VX_API vx_recent_free(vx_recent* r);
/* The number of names, -1 for a bad handle; the name at index 0 is the newest (buffer
   convention; 0 for a bad index). */
VX_EXPORT int VX_API vx_recent_count(const vx_recent* r);
VX_EXPORT size_t VX_API vx_recent_name(const vx_recent* r, int index, char* buf, size_t size);
/* Logs an opened file (a recording's directory as its descriptor) and saves the log. */
VX_EXPORT int VX_API vx_recent_add(vx_recent* r, const char* path);

/* ---- Time codes: the running time of a SEV or IRIG-B time-code channel. ---- */

enum { VX_TIME_SEV = 0, VX_TIME_IRIG = 1 };
/* A decoder of kind VX_TIME_SEV or VX_TIME_IRIG; tick_us the counter's tick in microseconds
   (0.025 for the device's). Release with vx_timecode_free. */
VX_EXPORT int VX_API vx_timecode_new(int kind, double tick_us, vx_timecode** out);
/* Feeds the ticks of n pulses of the time-code channel. */
VX_EXPORT int VX_API vx_timecode_feed(vx_timecode* t, const uint32_t* ticks, size_t n);
/* The time decoded so far: whole seconds and milliseconds within the second (either may be
   NULL). */
VX_EXPORT int VX_API vx_timecode_time(const vx_timecode* t, uint32_t* seconds, uint32_t* ms);
VX_EXPORT void VX_API vx_timecode_free(vx_timecode* t);

#ifdef __cplusplus
}
#endif

#endif
