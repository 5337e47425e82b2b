#pragma once
// Facing directions and angles. A direction index counts clockwise on the
// screen in 32 steps of a turn: 0 up (towards negative y), 8 right, 16
// down, 24 left. Angles are radians on the same circle (0 up, pi/2 right).
// Wrapped indices lie in 0 to 32 and wrapped angles in 0 to 2 pi, both ends
// included: 32 and 2 pi stay as they are, and every table indexed by a
// direction reduces it modulo 32. Plain functions, no state.

#include <cstdint>

#include "gm/gmVec3.h"
#include "zvpoint.h"

class GenUnit;

// The index 0 to 31 of a vector, in integer steps (the zero vector is 16).
int32_t GetDirectionAngle(ZVPoint v);
// From the unit's world position to the target (world units).
int32_t GetDirectionAngleFromUnitToLoc(GenUnit* unit, ZVPoint target);
int32_t GetDirectionAngleFromUnitToUnit(GenUnit* from, GenUnit* to);

// Wrapped into 0 to 32.
int32_t JustifyDirection(int32_t dir);
int32_t AddDirection(int32_t a, int32_t b);
// Stores the shortest distance 0 to 16 between a and b; answers +1 or -1,
// the way b turns towards a.
int32_t SubtractDirection(int32_t* out, int32_t a, int32_t b);

// angle x 16 / pi, truncated (2 pi gives 32). A negative angle is fatal
// ("utility_direction"); a value that is not finite gives 0.
uint32_t AngleToDir(double angle);
double DirToAngle(uint32_t dir);
// The angle 0 to 2 pi of the x, y part.
double VectorToAngle(const gmVector3& v);
// (length sin(angle), -length cos(angle), 0).
gmVector3 AngleToVector(double angle, double length);
// Wrapped into 0 to 2 pi; a value that is not finite gives 0.
double JustifyAngle(double angle);
double AddAngles(double a, double b);
// Stores the shortest distance 0 to pi; answers +1.0 or -1.0 as
// SubtractDirection does.
double SubtractAngles(double* out, double a, double b);
