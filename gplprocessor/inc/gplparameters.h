#pragma once
// The cells of a call. Every call of the runtime, to a compiled script or
// to a built-in, hands the callee a list of value cells: cell 0 is the
// return cell, cells 1 and up are the arguments in call order. A cell is a
// GplType**, the place where a value pointer lives (a result field of a
// tape frame, an element slot of an argument vector); writing through it
// changes what the owner of that place sees.
//
// GTMArgumentReference: the cells themselves, as the callee sees them; it
//   owns no value.
// GTMArgumentVector: values owned by the caller, taken from the value cache
//   and given back to it when they leave the vector.
// GplParameters: the two together, the form in which a call is prepared
//   and kept (a thread's parameters, a host call's queued arguments, the
//   interpreter's temporary function value).
//
// Parameters made by reference share the caller's cells and own nothing.
// Parameters that own their values rebuild their cells over the values
// after every change (element slots move when the vector grows), so a cell
// taken before a later Queue, Erase or PopBack must not be used after it;
// and a change that leaves no value puts an integer 0 back, so a call made
// from them always has its return cell.
//
// Stored form of an argument vector (MemSerialBlock, as a thread's
// parameters are saved): int count; count times { int type identifier; the
// value's own form }. A count below 0, an identifier outside 0 to 8 or
// values running past the block fail the read: the block is marked
// (GetError), the vector is left empty and nothing is sized by the count.
//
// Plain members of their owners; the game's logic thread only.

#include <cstdint>

#include "gpltype.h"
#include "rw/tvordvec.h"
#include "zvfixedlp.h"
#include "zvstring.h"

class GenUnit;
class GplAgent;
class GplFunction;
class GplList;
class GTMArgumentVector;
class MemSerialBlock;

class GTMArgumentReference : public RWTValOrderedVector<GplType**> {
 public:
  GTMArgumentReference() = default;
  GTMArgumentReference(const GTMArgumentReference& other) = default;
  GTMArgumentReference& operator=(const GTMArgumentReference& other) = default;

  // Empties the list, then takes the other list's cells in order.
  void Assign(const GTMArgumentReference& other);
  // Empties the list, then takes the address of each element slot of the
  // vector in order (cells through which the vector's owner changes it).
  void Assign(const GTMArgumentVector& values);
  // Empties the list; no value is touched.
  void Clear() { clear(); }
  // Removes the last cell; nothing on an empty list.
  void PopBack();
  // The values' texts joined by ", "; "(nullptr)" for a cell without one.
  ZVString FormattedValue() const;
};

class GTMArgumentVector : public RWTValOrderedVector<GplType*> {
 public:
  GTMArgumentVector() = default;
  // Fresh copies of the other vector's values.
  GTMArgumentVector(const GTMArgumentVector& other);
  GTMArgumentVector& operator=(const GTMArgumentVector& other);
  // Gives every value back.
  virtual ~GTMArgumentVector();

  // Clear, then for every value of the other vector (or in every cell of
  // the list) a fresh value of its type takes it and is appended; a cell
  // without a value gives the shared null, so positions stay.
  void Assign(const GTMArgumentVector& other);
  void Assign(const GTMArgumentReference& cells);
  // Gives every value back, the last first, and empties the vector.
  void Clear();
  // Gives the last value back and removes it; nothing on an empty vector.
  void PopBack();
  ZVString FormattedValue() const;
  void SerUnserialize(MemSerialBlock& block);

 private:
  // Appends a fresh value of the source's type holding the source's value.
  void AppendCopyOf(const GplType& source);
};

class GplParameters {
 public:
  // No values, no cells.
  GplParameters() = default;
  // By reference: the cells are the given cells and nothing is copied.
  // Otherwise the values are fresh copies of the values in the given cells
  // and the cells are built over them.
  GplParameters(const GTMArgumentReference& cells, bool byReference);
  GplParameters(const GplParameters&) = delete;
  GplParameters& operator=(const GplParameters&) = delete;

  // Each appends a fresh value holding the argument and rebuilds the cells.
  // An agent reference to the unit's agent (0 when it has none, -1 for no
  // unit); to the agent (-1 for no agent).
  void QueueArgument_u(const GenUnit* unit);
  void QueueArgument_a(const GplAgent* agent);
  void QueueArgument_i(int32_t value);
  void QueueArgument_f(zvFixedLP value);
  void QueueArgument_b(bool value);
  void QueueArgument_s(const ZVString& text);
  void QueueArgument_c(int32_t x, int32_t y);
  // These append the value itself, not a copy; the parameters own it from
  // then on (nullptr appends nothing).
  void QueueArgument_fn(GplFunction* value);
  void QueueArgument_l(GplList* value);

  // Gives the value at the index back; an index outside the values is the
  // container kit's bounds error (std::out_of_range). An integer 0 comes
  // back when no value is left.
  void EraseArgument(int32_t index);
  // Gives the last value back (nothing when there is none); an integer 0
  // comes back when no value is left.
  void PopBackArgument();

  ZVString FormatArguments() const { return mCells.FormattedValue(); }
  // The values' stored form; afterwards the cells are rebuilt, with an
  // integer 0 when nothing was read.
  void SerUnserialize(MemSerialBlock& block);

  GTMArgumentVector& AccessArgumentValues() { return mValues; }
  GTMArgumentReference& AccessArgumentCells() { return mCells; }

 private:
  void Append(GplType* value);
  void Rebuild();
  // Puts an integer 0 back when no value is left, then rebuilds.
  void KeepReturnCell();

  GTMArgumentVector mValues;  // empty when made by reference
  GTMArgumentReference mCells;
};
