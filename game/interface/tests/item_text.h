#pragma once
// An item's text as a view gives it, for the panels' tests.
#include <string>

#include "dialogview.h"

namespace viewtest {

inline std::string ItemText(DialogView& view, int32_t item) {
  ZVString text;
  view.GetItemText(item, &text);
  return text.data() != nullptr ? text.data() : "";
}

}  // namespace viewtest
