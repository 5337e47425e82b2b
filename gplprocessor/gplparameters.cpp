/*
 * Keeps the arguments of a script call in two forms: a vector that owns the values, and a list of
 * cells that point at the slots holding them. Values come from the shared value cache and go back
 * to it when the vector drops them. Growth of the vector can move its slots, so the parameter
 * object rebuilds its cells after changing the vector. Built by reference, it starts with the
 * caller's cells and no values of its own.
 */
#include "gplparameters.h"

#include "gplagent.h"
#include "gplagentref.h"
#include "gplai.h"
#include "gplcoord.h"
#include "gplfunction_type.h"
#include "gplhost.h"
#include "gpllist.h"
#include "gplvalueops.h"
#include "memserialblock.h"

namespace {

void AppendText(ZVString& text, const GplType* value, bool first) {
  if (!first) text.append(", ");
  if (value) {
    text.append(value->FormattedValue());
  } else {
    text.append("(nullptr)");
  }
}

void Refuse(MemSerialBlock& block, const char* what, int32_t value) {
  if (block.GetError() == 0) GplAI::ModalOutput("Gpl values: stored arguments %s %d refused\n", what, value);
  block.SetError(MemSerialBlock::kErrorFormat);
}

}  // namespace

// ---- GTMArgumentReference ------------------------------------------------------

void GTMArgumentReference::Assign(const GTMArgumentReference& other) {
  // Clearing first would empty the very list about to be copied.
  if (&other == this) return;
  clear();
  for (GplType** cell : other) append(cell);
}

// Stores slot addresses, not values: three values give cells data(), data() + 1 and data() + 2.
// They hold only until the vector reallocates, after which they must be assigned again.
void GTMArgumentReference::Assign(const GTMArgumentVector& values) {
  clear();
  // The slots are the vector owner's; writing through them changes its values.
  GplType** slots = const_cast<GTMArgumentVector&>(values).data();
  for (size_t i = 0; i < values.entries(); ++i) append(slots + i);
}

void GTMArgumentReference::PopBack() {
  // Only the cell goes; the value it points to belongs to someone else.
  if (!isEmpty()) removeLast();
}

ZVString GTMArgumentReference::FormattedValue() const {
  ZVString text;
  bool first = true;
  for (GplType** cell : *this) {
    // Either the cell or the value in it may be null, and both print as "(nullptr)".
    AppendText(text, cell ? *cell : nullptr, first);
    first = false;
  }
  return text;
}

// ---- GTMArgumentVector ---------------------------------------------------------

GTMArgumentVector::GTMArgumentVector(const GTMArgumentVector& other) : RWTValOrderedVector<GplType*>() {
  Assign(other);
}

GTMArgumentVector& GTMArgumentVector::operator=(const GTMArgumentVector& other) {
  Assign(other);
  return *this;
}

GTMArgumentVector::~GTMArgumentVector() { Clear(); }

void GTMArgumentVector::AppendCopyOf(const GplType& source) {
  GplTypeCache& cache = GplValueCache();
  GplType* copy = cache.NewGplType(source.isA());
  if (copy == nullptr) copy = GplTypeCache::gpGplNull;  // no kind has another identifier
  try {
    *copy = source;
  } catch (...) {
    // The copy is not in the vector yet, so nothing else would give it back.
    cache.DeleteGplType(copy);
    throw;
  }
  append(copy);
}

void GTMArgumentVector::Assign(const GTMArgumentVector& other) {
  if (&other == this) return;
  Clear();
  // A null entry becomes a copy of the shared null value, so later arguments keep their positions.
  for (const GplType* value : other) AppendCopyOf(value ? *value : *GplTypeCache::gpGplNull);
}

void GTMArgumentVector::Assign(const GTMArgumentReference& cells) {
  // The cells may point into this vector: copy first, then take the copies.
  GTMArgumentVector copies;
  for (GplType** cell : cells) {
    const GplType* value = cell ? *cell : nullptr;
    copies.AppendCopyOf(value ? *value : *GplTypeCache::gpGplNull);
  }
  Clear();
  // The old values are dropped only once every copy exists. If a copy throws, this vector is
  // unchanged and the destructor of copies returns those already made.
  std().swap(copies.std());
}

void GTMArgumentVector::Clear() {
  if (isEmpty()) return;
  GplTypeCache& cache = GplValueCache();
  auto& values = std();
  for (auto it = values.rbegin(); it != values.rend(); ++it) cache.DeleteGplType(*it);
  values.clear();
}

void GTMArgumentVector::PopBack() {
  if (isEmpty()) return;
  GplValueCache().DeleteGplType(std().back());
  std().pop_back();
}

ZVString GTMArgumentVector::FormattedValue() const {
  ZVString text;
  bool first = true;
  for (const GplType* value : *this) {
    AppendText(text, value, first);
    first = false;
  }
  return text;
}

// The stored form is a count, then a type and a value for each argument: two arguments give 2,
// type, value, type, value. Reading replaces the current contents, and a failed read leaves the
// vector empty.
void GTMArgumentVector::SerUnserialize(MemSerialBlock& block) {
  if (block.Get_serial_mode() != MemSerialBlock::UNSERIALIZER) {
    int32_t count = static_cast<int32_t>(entries());
    block.Process_int(count);
    for (GplType* value : *this) {
      int32_t type = value->isA();
      block.Process_int(type);
      value->SerUnserialize(block);
    }
    return;
  }
  Clear();
  int32_t count = 0;
  block.Process_int(count);
  if (count < 0) return Refuse(block, "count", count);
  // Nothing is reserved by the count: a count the block cannot hold ends at
  // the block's end.
  GplTypeCache& cache = GplValueCache();
  for (int32_t i = 0; i < count && block.GetError() == 0; ++i) {
    int32_t type = 0;
    block.Process_int(type);
    if (block.GetError() != 0) break;
    // Checked before the cast, so the cache is asked only for types within the enum's range.
    if (type < NULLTYPE || type > FUNCTION) {
      Refuse(block, "type", type);
      break;
    }
    GplType* value = cache.NewGplType(static_cast<GplTypeID>(type));
    append(value);  // given back with the rest should the read fail
    value->SerUnserialize(block);
  }
  if (block.GetError() != 0) Clear();
}

// ---- GplParameters -------------------------------------------------------------

GplParameters::GplParameters(const GTMArgumentReference& cells, bool byReference) {
  // Writes through these cells reach the caller's values; the other branch works on copies.
  if (byReference) {
    mCells.Assign(cells);
    return;
  }
  mValues.Assign(cells);
  Rebuild();
}

void GplParameters::Rebuild() { mCells.Assign(mValues); }

// Ensures at least one cell: an empty vector gets a single INTEGER value. The rebuild runs in
// either case, since the callers have just changed the vector.
void GplParameters::KeepReturnCell() {
  if (mValues.isEmpty()) mValues.append(GplValueCache().NewGplType(INTEGER));
  Rebuild();
}

// Takes over the value, which must come from the value cache because the vector returns it there.
void GplParameters::Append(GplType* value) {
  mValues.append(value);
  Rebuild();
}

void GplParameters::QueueArgument_u(const GenUnit* unit) {
  const int32_t id = unit ? GplHost::Instance()->GetAgentID(unit) : GplAgentRef::kNullAgentID;
  GplType* value = GplValueCache().NewGplType(AGENTREF);
  *value = GplAgentRef(id);
  Append(value);
}

void GplParameters::QueueArgument_a(const GplAgent* agent) {
  GplType* value = GplValueCache().NewGplType(AGENTREF);
  *value = GplAgentRef(agent ? agent->GetID() : GplAgentRef::kNullAgentID);
  Append(value);
}

void GplParameters::QueueArgument_i(int32_t n) {
  GplType* value = GplValueCache().NewGplType(INTEGER);
  value->asINT() = n;
  Append(value);
}

void GplParameters::QueueArgument_f(zvFixedLP n) {
  GplType* value = GplValueCache().NewGplType(FLOAT);
  value->asFLOAT() = n;
  Append(value);
}

void GplParameters::QueueArgument_b(bool truth) {
  GplType* value = GplValueCache().NewGplType(BOOLEAN);
  value->asBOOL() = truth;
  Append(value);
}

void GplParameters::QueueArgument_s(const ZVString& text) {
  GplType* value = GplValueCache().NewGplType(STRING);
  value->asSTRING() = text;
  Append(value);
}

void GplParameters::QueueArgument_c(int32_t x, int32_t y) {
  GplType* value = GplValueCache().NewGplType(COORD);
  value->asCOORD() = GplCoordPair{x, y};
  Append(value);
}

// The pointer itself is stored, not a copy, so the caller gives it up. Null adds no argument, and
// the next one queued takes its place.
void GplParameters::QueueArgument_fn(GplFunction* value) {
  if (value) Append(value);
}

void GplParameters::QueueArgument_l(GplList* value) {
  if (value) Append(value);
}

// A negative index fails the same check, because -1 converts to the largest size_t.
void GplParameters::EraseArgument(int32_t index) {
  // removeAt checks the index (std::out_of_range) before anything changes.
  GplType* value = mValues.removeAt(static_cast<size_t>(index));
  GplValueCache().DeleteGplType(value);
  KeepReturnCell();
}

// Popping the only argument leaves one new INTEGER, not an empty list.
void GplParameters::PopBackArgument() {
  if (mValues.isEmpty()) return;
  mValues.PopBack();
  KeepReturnCell();
}

void GplParameters::SerUnserialize(MemSerialBlock& block) {
  mValues.SerUnserialize(block);
  // After a failed read the vector is empty, so this still supplies one cell.
  if (block.Get_serial_mode() == MemSerialBlock::UNSERIALIZER) KeepReturnCell();
}
