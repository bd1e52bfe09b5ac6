// TTachoDetector finds the revolution in the pulse train of one blade sensor: the intervals
// between the last FN + 1 pulses, normalised and centred, are correlated with a reference
// signature, and a pulse is a revolution mark when the correlation beats a threshold that
// jumps to each new peak and then loses 15 % over every FN pulses.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "vexal/core.h"
#include "vexal/export.h"
#include "vexal/ring.h"

class TTachoDetector;

// A detector for signatures of N intervals with the reference read from the file FileNm: raw
// little-endian Singles, no header. A shorter file fills only the leading values (the rest stay
// 0), a longer one is read only to N values. A missing file shows the operator the box
// "Don't view " + FileNm (caption "signature") and leaves a zero reference, which never
// matches. A reference holding a not-a-number raises vexal::InvalidOp here, one holding an
// infinity raises it in IsTacho. N = 0 raises vexal::ZeroDivide, a negative N
// vexal::RangeError; N = 1 cannot form a spread (a floating-point error once a spread is
// taken). The caller owns the detector and releases it with delete.
VEXAL_API(TTachoDetector*) TTachoDetectorCreate(int32_t N, const std::u16string& FileNm);
// Takes the tick stick[0] of the next pulse of the channel into the window.
VEXAL_API(void) TTachoDetectorNewStick(TTachoDetector* self, const uint32_t* stick);
// Whether the pulse last taken is a revolution mark; Thresh receives the threshold after its
// decay. A window whose intervals or reference have no spread correlates as 0. Allocates nothing.
VEXAL_API(bool) TTachoDetectorIsTacho(TTachoDetector* self, double& Thresh);

class VEXAL_CLASS TTachoDetector : public TObject {
 public:
  double Falfa;                                 // decay of the threshold per call: 0.85^(1/FN)
  std::vector<float> FSampleSignature;          // the reference, FN values
  double FProduct;                              // last correlation sum
  double FSqrtOfCurrSignature;                  // spread of the last current signature
  double FSqrtOfSignature;                      // spread of the reference
  std::vector<float> FCurrentSignature;         // last normalised, centred intervals, FN values
  std::vector<uint32_t> FCurrentSignatureCard;  // FN + 1 zeros; the intervals live in FIntervals
  int32_t FN;                                   // intervals per signature (the blade count)
  double FThreshold;                            // adaptive threshold, from 0.4
  TCCardBuff* TchBuff;                          // the last FN + 1 ticks; owned

  // Kept by NewStick: per slot of TchBuff the interval its tick ends (a step back counts as 0)
  // and the sum of all FN + 1 of them; the window's own intervals are all but the oldest
  // slot's. FTrackedInn is TchBuff's InnInd when they were last brought up to date.
  std::vector<double> FIntervals;
  uint64_t FIntervalTotal = 0;
  uint32_t FTrackedInn = 0;
  double FSignatureSum = 0;  // the reference's values summed in index order

  TTachoDetector(int32_t N, const std::u16string& FileNm);
  TTachoDetector(const TTachoDetector&) = delete;
  TTachoDetector& operator=(const TTachoDetector&) = delete;
  ~TTachoDetector() override;

  void NewStick(const uint32_t* stick) { TTachoDetectorNewStick(this, stick); }
  bool IsTacho(double& Thresh) { return TTachoDetectorIsTacho(this, Thresh); }
};
