/*
 * Tolerance comparison, squaring, clamping and angle conversion for single floats, all free of
 * state.
 */
#pragma once
// Scalar helpers of the graphics-math kit stand-in.

#include <cmath>

constexpr float gmEPSILON = 1e-6f;
constexpr double gmPI = 3.14159265358979323846;

inline bool gmIsZero(float f) { return std::fabs(f) < gmEPSILON; }
// The tolerance is absolute: from magnitude 16 up, neighbouring floats lie further apart than
// 1e-6, so only identical values match.
inline bool gmFuzEQ(float a, float b) { return gmIsZero(a - b); }
inline float gmSqr(float f) { return f * f; }
inline float gmClamp(float f, float lo, float hi) { return f < lo ? lo : (f > hi ? hi : f); }
inline float gmRadians(float deg) { return static_cast<float>(deg * (gmPI / 180.0)); }
inline float gmDegrees(float rad) { return static_cast<float>(rad * (180.0 / gmPI)); }
