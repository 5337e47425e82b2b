/*
 * Holds a type id and a distribution number; a default node has id NONE and distribution 0, and
 * the log line shows only the id.
 */
#include "rgsnode.h"

#include "zverror.h"
#include "zvfourcc.h"
#include "zvidstr.h"

RGSNode::RGSNode() : mType(ZVMakeID("NONE")), mDistribution(0) {}

RGSNode::RGSNode(uint32_t type, int32_t distribution) : mType(type), mDistribution(distribution) {}

RGSNode::~RGSNode() = default;

bool RGSNode::SetDistribution(int32_t distribution) {
  mDistribution = distribution;
  return true;
}

void RGSNode::LogIt() {
  char text[16];
  WriteErrLog("\nNode Id = %s", ZVIDToStr(mType, text));
}
