// The table-driven shroud method. One library-wide shroud state holds, per blade and sensor
// pair, the current and nominal shroud readings and the displacements derived from them,
// together with the calibration tables and thresholds the host supplies. It lives from load to
// unload and is shared by every caller; the routines take no lock.
//
// Expected order: SetBladesPairs, SetAngularArcDim, SetTriadTable (TT and DT), SetThresholds,
// SetOldData; accumulateI for every blade, GetQuenchOsc, Finish; then GetCoeff, GetSituation and
// the read-out routines; finally FreeBladesPairs. Nothing enforces it: a routine used before
// SetBladesPairs (or after FreeBladesPairs) meets empty arrays and raises a range error.
//
// Blade-pair arrays exchanged with the host are indexed [blade][pair]. Every index is checked
// against the length of its level (range error). Open arrays are the first element plus the
// highest index. Arithmetic follows the floating-point rules of the library: a result that
// overflows a Single raises Overflow, a division by zero ZeroDivide (InvalidOp for 0 / 0).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "vexal/export.h"

#pragma pack(push, 1)
// One point (r, s) of a calibration surface and its value k.
struct Ttriad {
  float r;
  float s;
  float k;
};
#pragma pack(pop)
static_assert(sizeof(Ttriad) == 12 && offsetof(Ttriad, s) == 4 && offsetof(Ttriad, k) == 8);

typedef Ttriad TThreeTriad[3];
typedef bool ArrBool[4];

// A two-level array of Singles indexed [blade][pair].
using TBladePairArr = std::vector<std::vector<float>>;

// --- State, tables and read-out -------------------------------------------------------------

// Sizes every blade-pair array to blade_count rows of pair_count entries, the per-pair arrays to
// pair_count and the per-blade arrays to blade_count, keeping values at indexes that survive and
// zero-filling new ones; then zeroes the nominal readings. A negative count is a range error.
// Returns 0.
VEXAL_API(int32_t) SetBladesPairs(int32_t pair_count, int32_t blade_count);
// Empties the blade and pair arrays. The counts, tables and thresholds stay as they were.
VEXAL_API(void) FreeBladesPairs();
// Angular position (radians) and nominal arc of every pair. Returns 0.
VEXAL_API(int32_t)
SetAngularArcDim(const float* angles, int32_t angles_high, const float* arcs, int32_t arcs_high);
// Replaces the displacement table TT (is_tt non-zero) or the quench scale table DT (is_tt zero)
// by points[0 .. N-1]. Returns the sum of both tables' highest indexes (-1 for an empty one).
VEXAL_API(int32_t) SetTriadTable(int32_t N, const Ttriad* points, int32_t points_high, int32_t is_tt);
// Stores the thresholds. Of them f1..f4, g1..g3, ksigma and sigmaqutol steer the processing;
// g4, g5, h1, h4, h5 and sigmarestol are only kept. Returns 0.
VEXAL_API(int32_t)
SetThresholds(float f1, float f2, float f3, float f4, float g1, float g2, float g3, float g4, float g5,
              float h1, float h4, float h5, float ksigma, float sigmaqutol, float sigmarestol);
// Nominal shroud readings and nominal displacements of every blade and pair. Returns
// NPair * NPair (0 without pairs; nothing is copied without blades).
VEXAL_API(int32_t) SetOldData(TBladePairArr& nominal_readings, TBladePairArr& nominal_displacements);
// Copy the mean current reading, current displacement, displacement change or relative
// displacement into destination[b][p], which must already have the state's shape. Return 0.
VEXAL_API(int32_t) GetSavcur(TBladePairArr& destination);
VEXAL_API(int32_t) GetXcur(TBladePairArr& destination);
VEXAL_API(int32_t) GetdX(TBladePairArr& destination);
VEXAL_API(int32_t) GetAst(TBladePairArr& destination);
// Copies the blade mean of the displacement change of every pair. Returns 0.
VEXAL_API(int32_t) GetdXav(float* destination, int32_t destination_high);

// --- Geometry -------------------------------------------------------------------------------

// Distance of a and b in the (r, s) plane; k is ignored.
VEXAL_API(float) Distance(Ttriad a, Ttriad b);
// Determinant of the 3x3 matrix m1..m9 read row by row.
VEXAL_API(float)
Det3D(float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8, float m9);
// Sets point.k to the value at (point.r, point.s) of the plane through the three points and
// returns twice the signed area of their triangle. For collinear points (result 0) point.k is
// left undivided and means nothing.
VEXAL_API(float) PointInPlane(const TThreeTriad& points, Ttriad& point);
// Looks point.k up on the plane through the three table points nearest to (point.r, point.s)
// (ties keep the earlier point) and returns it. When those three lie on one line (beyond the edge
// of a grid-shaped table), the plane is that of the two nearest distinct points and the nearest
// point off their line. A point that lies on a table point takes that point's r, s and k. A
// table without points that span a plane (fewer than three, or all on one line) raises a
// RangeError saying so, unless the point lies on a table point.
VEXAL_API(float) Physical2D(const Ttriad* table, int32_t table_high, Ttriad& point);
// a + b; a sum beyond the Cardinal range raises a range error.
VEXAL_API(uint32_t) CardSumm(uint32_t a, uint32_t b);

// --- Processing -----------------------------------------------------------------------------

// Reduces blade b's readings of one acquisition: counts[p] readings per pair, stored pair after
// pair (pair p starts after the readings of pairs 0 .. p-1). Per pair it keeps the mean, minimum
// and maximum (a pair without readings gets mean 0, minimum +3.4028235e38 and maximum
// -3.4028235e38), derives the deviation from nominal, its distance from the arc, the current
// displacement through the table TT at r = abscissae[p], and the change against the nominal
// displacement. Returns 0.
VEXAL_API(int32_t)
accumulateI(const int32_t* counts, int32_t counts_high, int32_t b, const float* readings,
            int32_t readings_high, const float* abscissae, int32_t abscissae_high);
// Quench oscillation: flags the pairs (at most 4) whose readings swing about equally above and
// below the mean (ratio within 1 +- g1), computes every blade and pair's amplitude (half the
// reading range scaled through DT at r = abscissae[p]; a scale of 0 counts as 1) into output,
// writes each blade's strongest pair and appends to blade_list the numbers (index + 1) of the
// blades whose oscillation stands out, counting them in listed_count. Returns 0.
VEXAL_API(int32_t)
GetQuenchOsc(TBladePairArr& output, ArrBool& pair_flags, bool unused1, bool unused2, bool unused3,
             int32_t& listed_count, int32_t& unused4, int32_t* blade_list, int32_t blade_list_high,
             int32_t* unused5, int32_t unused5_high, int32_t* strongest_pair, int32_t strongest_pair_high,
             int32_t* unused6, int32_t unused6_high, const float* abscissae, int32_t abscissae_high);
// Blade mean of the displacement change per pair and each blade's deviation from it. With pairs
// but no blades the mean is 0 / 0 (InvalidOp). Returns 0.
VEXAL_API(int32_t) Finish();
// Fits x_i = A0 + Ac cos(h dFi[i]) + As sin(h dFi[i]) to blade b's displacement changes over the
// pairs: exactly for three pairs (all zero when the angles do not determine it), by least squares
// otherwise (outputs untouched when singular). Returns sqrt(Ac^2 + As^2).
VEXAL_API(float) GetCoeff(int32_t b, int32_t h, float& A0, float& Ac, float& As);
// Situation flags from the relative displacements Ast (true is -1, false 0). Per blade, mx and mn
// are its largest and smallest Ast over the pairs and r = mx / mn (mn = 0 raises):
//   S1: some Ast exceeds f1.
//   S2: some blade has r > f2, mx > f1 and mn < f1; N is the number (index + 1) of the last such
//       blade, 0 when there is none.
//   S3: exactly one blade passes the S2 test and its r also exceeds f3; S2 is then cleared.
//   S4: some blade has r > f4, mx > f1 and mn < f1.
// Returns 0.
VEXAL_API(int32_t) GetSituation(int32_t& S1, int32_t& S2, int32_t& S3, int32_t& S4, int32_t& N);
