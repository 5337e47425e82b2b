#pragma once
// Small builders for the chart tests: layout nodes and patterns written in
// code, so each test shows its template.

#include <cstdint>
#include <initializer_list>

#include "rgslayoutnode.h"
#include "rgslayoutpattern.h"
#include "zvfourcc.h"

// A node of that type standing at the codes, in order.
inline RGSLayoutNode RGSTestNode(uint32_t type, std::initializer_list<unsigned char> codes) {
  RGSLayoutNode node(ZVString("n"), type, 1, 0);
  node.ClearLocations();
  for (unsigned char code : codes) node.AddLocation(code);
  return node;
}

// A layout pattern of those nodes.
inline RGSLayoutPattern RGSTestLayout(uint32_t id, int32_t resolution, std::initializer_list<RGSLayoutNode> nodes) {
  RGSLayoutPattern pattern;
  pattern.SetID(id);
  pattern.SetResolution(resolution);
  for (const RGSLayoutNode& node : nodes) pattern.AddNode(node);
  return pattern;
}
