#pragma once
// GplList: an ordered list of script values of any kinds (type 4), the only
// value that holds other values.
//
// The list owns its elements: each is a value of the cache taken for it
// (or handed to it by its maker), and clear() gives them back to the cache
// (GplTypeCache::DeleteGplType). The destructor frees only the list's own
// nodes; a list dropped without clear() keeps its elements out of the cache
// for good, so owners clear it first (giving the list back to the cache
// does). Copies are deep: every element is copied into a fresh value of its
// kind, nested lists too.
//
// == is a prefix test: walking both lists in step, each pair is compared
// by the right list's element, and the answer is true as soon as either
// list ends, so { } == { 7 } and { 1, 2 } == { 1, 2, 3 } are true.
//
// Stored form (SerUnserialize): header(0) { int count; count times { int
// type identifier; the element's own form } }. Reading appends to what the
// list holds. A count below 0, an identifier outside 0 to 8, elements
// running past the block or values nested deeper than kMaxStoredDepth
// (lists, and values inside a function value's arguments, count alike) fail
// the read: the block is marked (GetError), the list keeps only what it
// held before, and nothing is allocated by the count.
//
// A value of the cache (GplTypeCache); the game's logic thread only.

#include <cstdint>

#include "gpltype.h"

class GplList : public GplType {
 public:
  // Deepest nesting a stored value may have (lists within lists, values
  // within a function's arguments); deeper ones are refused so a crafted
  // block cannot exhaust the stack.
  static constexpr int32_t kMaxStoredDepth = 1000;

  GplList() : GplType(LIST) {}
  GplList(const GplList& other);  // deep
  GplList& operator=(const GplList& other) { return operator=(static_cast<const GplType&>(other)); }
  ~GplList() override;

  // Gives every element back, first to last, and empties the list.
  void clear();

  void BinaryOp(GTM_Frame& frame, OperationKind op) override;
  ZVString FormattedType() const override;   // "list"
  ZVString FormattedValue() const override;  // "{ 1, 2, 3 }", "{ }"
  void Zap() override { clear(); }
  bool operator==(const GplType& other) const override;  // prefix test, see above
  // A deep copy of asLIST of the other value; assigning a list to itself
  // changes nothing.
  GplList& operator=(const GplType& other) override;
  // One string element per token of the text (blanks, commas, tabs and
  // line ends separate them), appended.
  void InitFromString(const ZVString& text) override;
  void SerUnserialize(MemSerialBlock& block) override;

  GplValueList& asLIST() override { return mElements; }
  GplList& asGplList() override { return *this; }

 private:
  // Appends a deep copy of the value.
  void AppendCopyOf(const GplType& value);
  // Reads the count and the elements into this (empty) list.
  void Read(MemSerialBlock& block);

  GplValueList mElements;
};
