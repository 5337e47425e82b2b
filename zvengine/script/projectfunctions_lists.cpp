// The engine built-ins on script lists. Positions a script gives count
// from 1. Lists built here take fresh copies of their sources' elements
// (GE_AppendCopy), so a later change of a source never shows in a result.
// The game's logic thread only.
#include <cstdint>
#include <iterator>

#include "gplai_imp.h"
#include "gplexception.h"
#include "gpllist.h"
#include "gpltype.h"
#include "gpltypecache.h"
#include "projectfunctions.h"

namespace {

// Appends copies of every element of the source.
void AppendCopies(GplValueList& result, const GplValueList& source) {
  for (const GplType* element : source) GE_AppendCopy(result, *element);
}

}  // namespace

void ListMember(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  const GplValueList& list = GE_ArgList(cells, 1, "ListMember");
  const int32_t n = GE_ArgIntOnly(cells, 2, "ListMember");
  if (n < 1 || static_cast<size_t>(n) > list.entries())
    GE_RaiseLine1("ListMember() tried to access an element # beyond its size");
  const GplType* element = *std::next(list.begin(), n - 1);
  // The result takes the element's type, whatever the registered one:
  // compiled scripts read integers and texts through it.
  GplType* result = &GE_Result(cells);
  if (result->isA() == element->isA())
    result->Zap();
  else
    result = &GE_ReplaceResult(cells, element->isA());
  *result = *element;
}

void RemoveListMember(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  GplList& list = GE_Arg(cells, 1, "RemoveListMember").asGplList();
  const int32_t n = GE_ArgIntOnly(cells, 2, "RemoveListMember");
  GplValueList& elements = list.asLIST();
  if (n < 1 || static_cast<size_t>(n) > elements.entries())
    GE_RaiseLine1("RemoveListMember( %s, %d ) specified an out-of-bounds index",
                  GplUtf8(list.FormattedValue()).c_str(), n);
  GetGplAI_Imp()->AccessGplTypeCache()->DeleteGplType(elements.removeAt(static_cast<size_t>(n - 1)));
}

void ListSize(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  GE_Result(cells).asINT() = static_cast<int32_t>(GE_ArgList(cells, 1, "ListSize").entries());
}

void ClearList(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  GE_Arg(cells, 1, "ClearList").asGplList().clear();
}

void AddLists(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  const GplValueList& first = GE_ArgList(cells, 1, "AddLists");
  const GplValueList& second = GE_ArgList(cells, 2, "AddLists");
  GplValueList& result = GE_Result(cells).asLIST();
  AppendCopies(result, first);
  AppendCopies(result, second);
}

void Concatenate(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  GplValueList& result = GE_Result(cells).asLIST();
  // A list argument becomes one element, a copy of the whole list; a cell
  // without a value gives the null value, so positions stay.
  for (int32_t i = 1; i <= GE_ArgCount(cells); ++i) {
    const GplType* value = GE_ArgOrNull(cells, i);
    GE_AppendCopy(result, value ? *value : *GplTypeCache::gpGplNull);
  }
}
