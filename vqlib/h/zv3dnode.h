#pragma once
// ZV3D_Node: the pair of transforms that places a 3D thing in the world.
// Each transform is a 3x3 matrix followed by an offset; a point p becomes
// second matrix * (first matrix * p + first offset) + second offset. A new
// node holds the identity and a zero offset in both.
//
// Splines derive from it: the tracker order moves a path to where its unit
// stands by setting the first offset (the translation, minus the path's
// first control point) and the second (the base position, the unit's
// position). A plain value; any thread that owns it.

#include "gm/gmMat3.h"
#include "gm/gmVec3.h"

class ZV3D_Node {
 public:
  ZV3D_Node() : mMatrix1(gmMatrix3::identity()), mMatrix2(gmMatrix3::identity()) {}

  const gmMatrix3& GetFirstMatrix() const { return mMatrix1; }
  void SetFirstMatrix(const gmMatrix3& m) { mMatrix1 = m; }
  const gmVector3& GetTranslation() const { return mOffset1; }  // the first offset
  void SetTranslation(const gmVector3& v) { mOffset1 = v; }
  const gmMatrix3& GetSecondMatrix() const { return mMatrix2; }
  void SetSecondMatrix(const gmMatrix3& m) { mMatrix2 = m; }
  const gmVector3& GetBasePosition() const { return mOffset2; }  // the second offset
  void SetBasePosition(const gmVector3& v) { mOffset2 = v; }

  // The point through both transforms, first one first.
  gmVector3 NodeTransform(const gmVector3& p) const { return mMatrix2 * (mMatrix1 * p + mOffset1) + mOffset2; }

 protected:
  gmMatrix3 mMatrix1;
  gmVector3 mOffset1;
  gmMatrix3 mMatrix2;
  gmVector3 mOffset2;
};
