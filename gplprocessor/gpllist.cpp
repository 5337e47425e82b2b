#include "gpllist.h"

#include <vector>

#include "gplai.h"
#include "gplboolean.h"
#include "gplvalueops.h"
#include "memserialblock.h"
#include "zvtoken.h"

int32_t gGplReadDepth = 0;

namespace {

// Refuses bad data of a stored list: one log line for the block's first
// fault, and the block marked failed.
void Refuse(MemSerialBlock& block, const char* what, int32_t value) {
  if (block.GetError() == 0) GplAI::ModalOutput("Gpl values: stored list %s %d refused\n", what, value);
  block.SetError(MemSerialBlock::kErrorFormat);
}

}  // namespace

GplList::GplList(const GplList& other) : GplType(LIST) {
  for (GplType* element : other.mElements) AppendCopyOf(*element);
}

GplList::~GplList() = default;

void GplList::clear() {
  if (mElements.isEmpty()) return;
  GplTypeCache& cache = GplValueCache();
  for (GplType* element : mElements) cache.DeleteGplType(element);
  mElements.clear();
}

void GplList::AppendCopyOf(const GplType& value) {
  GplTypeCache& cache = GplValueCache();
  GplType* copy = cache.NewGplType(value.isA());
  if (copy == nullptr) return;  // no kind of value has another identifier
  try {
    *copy = value;
  } catch (...) {
    cache.DeleteGplType(copy);
    throw;
  }
  mElements.append(copy);
}

void GplList::BinaryOp(GTM_Frame& frame, OperationKind op) {
  switch (op) {
    case opAssignEqual:
      *this = GplRightOperand(frame);
      return;
    case opPlusEqual:
    case opInserter:
      // Whatever its kind, the right operand becomes one new element; a copy
      // is made before it is appended, so l += l nests the list as it was.
      AppendCopyOf(GplRightOperand(frame));
      return;
    case opMinusEqual: {
      // Every comparison first, then the removals: an element that cannot
      // be compared raises its error with the list unchanged.
      GplType& right = GplRightOperand(frame);
      std::vector<bool> matches;
      matches.reserve(mElements.entries());
      for (GplType* element : mElements) matches.push_back(element->operator==(right));
      GplTypeCache& cache = GplValueCache();
      auto& elements = mElements.std();
      size_t i = 0;
      for (auto it = elements.begin(); it != elements.end(); ++i) {
        if (matches[i]) {
          cache.DeleteGplType(*it);
          it = elements.erase(it);
        } else {
          ++it;
        }
      }
      return;
    }
    case opEqual:
    case opNotEqual: {
      const bool equal = operator==(GplRightOperand(frame));
      GplResultValue(frame).asBOOL() = op == opEqual ? equal : !equal;
      return;
    }
    default:
      GplThrowUnsupported("LIST");
  }
}

ZVString GplList::FormattedType() const { return ZVString("list"); }

ZVString GplList::FormattedValue() const {
  ZVString text("{ ");
  size_t left = mElements.entries();
  for (const GplType* element : mElements) {
    text.append(element->FormattedValue());
    text.append(--left > 0 ? ", " : " ");
  }
  text.append('}');
  return text;
}

bool GplList::operator==(const GplType& other) const {
  const GplValueList& right = const_cast<GplType&>(other).asLIST();
  auto l = mElements.begin();
  auto r = right.begin();
  for (; l != mElements.end() && r != right.end(); ++l, ++r) {
    if (!(*r)->operator==(**l)) return false;
  }
  return true;
}

GplList& GplList::operator=(const GplType& other) {
  const GplValueList& source = const_cast<GplType&>(other).asLIST();
  // Clearing first would empty the source too.
  if (&source == &mElements) return *this;
  clear();
  for (const GplType* element : source) AppendCopyOf(*element);
  return *this;
}

void GplList::InitFromString(const ZVString& text) {
  GplTypeCache& cache = GplValueCache();
  ZVToken tokens(text, 0);
  for (;;) {
    tokens.Read();
    if (tokens.GetStr().isEmpty()) break;
    GplType* element = cache.NewGplType(STRING);
    element->InitFromString(tokens.GetStr());
    mElements.append(element);
  }
}

void GplList::SerUnserialize(MemSerialBlock& block) {
  if (block.Get_serial_mode() == MemSerialBlock::UNSERIALIZER) {
    // Elements are read into a list of their own and joined only when the
    // whole list, its header included, was read.
    GplList read;
    block.Open_header(0);
    read.Read(block);
    block.Close_header();
    if (block.GetError() != 0) {
      read.clear();
      return;
    }
    mElements.std().splice(mElements.std().end(), read.mElements.std());
    return;
  }
  block.Open_header(0);
  int32_t count = static_cast<int32_t>(mElements.entries());
  block.Process_int(count);
  for (GplType* element : mElements) {
    int32_t type = element->isA();
    block.Process_int(type);
    element->SerUnserialize(block);
  }
  block.Close_header();
}

void GplList::Read(MemSerialBlock& block) {
  int32_t count = 0;
  block.Process_int(count);
  if (count < 0) return Refuse(block, "count", count);
  if (gGplReadDepth >= kMaxStoredDepth) return Refuse(block, "nested deeper than", kMaxStoredDepth);
  const GplReadDepthGuard depth;

  // Nothing is reserved by the count, so a count the block cannot hold ends
  // at the block's end.
  GplTypeCache& cache = GplValueCache();
  for (int32_t i = 0; i < count && block.GetError() == 0; ++i) {
    int32_t type = 0;
    block.Process_int(type);
    if (block.GetError() != 0) break;
    if (type < NULLTYPE || type > FUNCTION) {
      Refuse(block, "element type", type);
      break;
    }
    GplType* element = cache.NewGplType(static_cast<GplTypeID>(type));
    mElements.append(element);  // given back with the rest should the read fail
    element->SerUnserialize(block);
  }
}
