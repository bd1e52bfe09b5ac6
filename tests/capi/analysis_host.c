/* The analyses of the C interface against what the data were made to hold: a run-up whose one
   blade resonates at 2,000 rpm, through the stage analysis of a configuration; and the zone
   split of a stress that is a parabola of the speed, which one band fits exactly. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "check.h"
#include "vexal/vexal_c.h"

enum { N = 600, BLADES = 3, RESONANT = 1 };

static float peak_of(const float* v, const float* rpm, int n, float* at) {
  int k, best = 0;
  for (k = 1; k < n; ++k)
    if (v[k] > v[best]) best = k;
  *at = rpm[best];
  return v[best];
}

/* One free-standing stage of three blades and one pair over a run-up from 1,700 to 2,299 rpm;
   blade 1 swings up at 2,000 rpm, the others only follow a slow parabola of the speed. */
static void resonance_is_found(void) {
  static float ampl[BLADES * N], rpm[N], time[N], curve[N], stress[N], stall[N], first[N];
  vx_config* c = NULL;
  int b, k;
  int64_t n = 0;
  double v = 0;
  float at = 0, peaks[BLADES];
  for (k = 0; k < N; ++k) {
    rpm[k] = 1700.0f + (float)k;
    time[k] = 0.05f * (float)k;
    for (b = 0; b < BLADES; ++b) {
      double f = rpm[k];
      ampl[b * N + k] = (float)(1 + 0.01 * b + 1e-7 * (f - 1900) * (f - 1900) +
                                (b == RESONANT ? 0.1 * exp(-pow((f - 2000) / 30, 2)) : 0));
    }
  }
  CHECK(vx_config_new(&c) == VX_OK);
  if (!c) return;
  CHECK(vx_config_set(c, "Mode", 0) == VX_OK);
  CHECK(vx_config_set(c, "dN", 100) == VX_OK);
  CHECK(vx_config_set(c, "Method", 0) == VX_OK);
  CHECK(vx_config_set(c, "thNumPoint", 0) == VX_OK);
  CHECK(vx_config_set(c, "mgNumPoint", 0) == VX_OK);
  CHECK(vx_config_set(c, "Stages[0].TypeStage", 0) == VX_OK);
  CHECK(vx_config_set(c, "Stages[0].CountBlade", BLADES) == VX_OK);
  CHECK(vx_config_set(c, "Stages[0].CountPairs", 1) == VX_OK);
  CHECK(vx_config_set(c, "Stages[0].Diametr", 1000) == VX_OK);
  CHECK(vx_config_set(c, "Stages[0].KfSigma", 2.5) == VX_OK);
  CHECK(vx_config_set(c, "Stages[0].BIn", 30) == VX_OK);
  CHECK(vx_config_set(c, "Stages[0].Pairs[0].Checked", 1) == VX_OK);
  CHECK(vx_config_set(c, "Stages[0].Pairs[0].Base", 50) == VX_OK);
  CHECK(vx_config_set(c, "Stages[0].Pairs[0].Size", N) == VX_E_ARG);
  /* Before any analysis there are no results. */
  CHECK(vx_config_get_series(c, 0, 0, RESONANT, "Stress", NULL, 0, &n) == VX_OK && n == 0);
  /* Series of fewer blades than the stage has are refused at the run. */
  CHECK(vx_config_set_series(c, 0, 0, 2, ampl, rpm, time, N) == VX_OK);
  CHECK(vx_stage_analysis(c, 0) == VX_E_ARG);
  CHECK(vx_config_set_series(c, 0, 0, BLADES, ampl, rpm, time, N) == VX_OK);
  CHECK(vx_stage_analysis(c, 1) == VX_E_ARG);
  /* Twice: the second run starts from the series as handed over, not from the first's residuals. */
  for (k = 0; k < 2; ++k) {
    CHECK(vx_stage_analysis(c, -1) == VX_OK);
    CHECK(vx_config_get(c, "Stages[0].Pairs[0].Size", &v) == VX_OK && v == N);
    for (b = 0; b < BLADES; ++b) {
      CHECK(vx_config_get_series(c, 0, 0, b, "ResonanceCurve", curve, 10, &n) == VX_E_RANGE && n == N);
      CHECK(vx_config_get_series(c, 0, 0, b, "ResonanceCurve", curve, N, &n) == VX_OK && n == N);
      peaks[b] = peak_of(curve, rpm, N, &at);
      if (b == RESONANT) CHECK(fabs(at - 2000) < 50);
    }
    CHECK(peaks[RESONANT] > 5 * peaks[0] && peaks[RESONANT] > 5 * peaks[2]);
    CHECK(vx_config_get_series(c, 0, 0, RESONANT, "Stress", stress, N, &n) == VX_OK && n == N);
    CHECK(peak_of(stress, rpm, N, &at) > 0 && fabs(at - 2000) < 50);
    /* The stress splits into the resonance curve and the stall oscillation wherever the curve
       is not floored at the smallest Single above zero. */
    CHECK(vx_config_get_series(c, 0, 0, RESONANT, "ResonanceCurve", curve, N, &n) == VX_OK);
    CHECK(vx_config_get_series(c, 0, 0, RESONANT, "StallingOscill", stall, N, &n) == VX_OK);
    for (b = 0; b < N; ++b)
      if (curve[b] > 1e-30f) CHECK(fabs(curve[b] + stall[b] - stress[b]) <= 1e-5 * (1 + fabs(stress[b])));
    if (k == 0)
      memcpy(first, stress, sizeof first);
    else
      CHECK(memcmp(first, stress, sizeof first) == 0);
  }
  CHECK(vx_config_get_series(c, 0, 0, 0, "Amplitude", curve, N, &n) == VX_E_ARG);
  vx_config_free(c);
}

/* A stress that is a parabola of the speed, split with one band over the whole run (dN 0):
   the fitted curve is the parabola and the stall series what is left, nearly nothing. */
static void parabola_is_its_own_curve(void) {
  static float stress[N], rpm[N], curve[N], stall[N];
  int k;
  double worst = 0;
  for (k = 0; k < N; ++k) {
    double f = 2000 + 3.0 * k;
    rpm[k] = (float)f;
    stress[k] = (float)(40 + 1e-5 * (f - 2600) * (f - 2600));
  }
  CHECK(vx_find_zone_vibrations(stress, rpm, N, 0, curve, stall) == VX_OK);
  for (k = 0; k < N; ++k) {
    double off = fabs(curve[k] - stress[k]);
    if (off > worst) worst = off;
    CHECK(fabs(stall[k] - (stress[k] - curve[k])) < 1e-4);
  }
  CHECK(worst < 1e-3);
  /* Too short a run writes zeros. */
  curve[0] = stall[0] = 7;
  CHECK(vx_find_zone_vibrations(stress, rpm, 2, 0, curve, stall) == VX_OK && curve[0] == 0 && stall[0] == 0);
}

int main(void) {
  resonance_is_found();
  parabola_is_its_own_curve();
  return finish();
}
