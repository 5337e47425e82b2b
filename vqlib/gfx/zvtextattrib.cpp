// Tab stops and the style runs of texts.
#include "zvtextattrib.h"

#include <algorithm>
#include <limits>

#include "bstream.h"

int32_t ZVTabStopList::_sgDefaultTabStop = ZVTabStopList::kDefaultInterval;

namespace {

// (x / interval + 1) × interval (interval not 0), kept in range for any x.
int32_t NextMultiple(int32_t x, int32_t interval) {
  const int64_t v = (static_cast<int64_t>(x) / interval + 1) * interval;
  return static_cast<int32_t>(
      std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

// ---- tab stops ---------------------------------------------------------------------------

int32_t ZVTabStopList::NextTabStop(int32_t x) const {
  auto it = std::upper_bound(mStops.begin(), mStops.end(), x);
  if (it != mStops.end()) return *it;
  if (mInterval > 0) return NextMultiple(x, mInterval);
  if (mInterval < 0) return x;
  return GetNextGlobalTabStop(x);
}

void ZVTabStopList::Add(int32_t position) {
  auto it = std::lower_bound(mStops.begin(), mStops.end(), position);
  if (it == mStops.end() || *it != position) mStops.insert(it, position);
}

void ZVTabStopList::Remove(int32_t position) {
  auto it = std::lower_bound(mStops.begin(), mStops.end(), position);
  if (it != mStops.end() && *it == position) mStops.erase(it);
}

int32_t ZVTabStopList::Get(int32_t index) const {
  return index >= 0 && index < GetCount() ? mStops[static_cast<size_t>(index)] : 0;
}

int32_t ZVTabStopList::GetNextGlobalTabStop(int32_t x) {
  return _sgDefaultTabStop != 0 ? NextMultiple(x, _sgDefaultTabStop) : x;
}

int32_t ZVTabStopList::SerializeToText(obstream& out) const {
  auto line = [&out](int32_t value) {
    out.WriteTAB();
    out.WriteStr("TABSTOP");
    out.WriteSPACE();
    out.WriteValueStr(value);
    out.WriteRETURN();
    return out.GetError();
  };
  if (int32_t e = line(mInterval)) return e;
  for (int32_t stop : mStops)
    if (int32_t e = line(stop)) return e;
  return 0;
}

// ---- style runs --------------------------------------------------------------------------

ZVTextStreamAttribList& ZVTextStreamAttribList::operator=(const ZVTextStreamAttribList& other) {
  if (this == &other) return *this;
  mRuns.clear();
  mRuns.reserve(other.mRuns.size());
  for (const auto& run : other.mRuns) mRuns.push_back(std::make_unique<ZVTextStreamAttrib>(*run));
  return *this;
}

ZVTextStreamAttrib* ZVTextStreamAttribList::Get(int32_t index) const {
  return index >= 0 && index < GetCount() ? mRuns[static_cast<size_t>(index)].get() : nullptr;
}

int32_t ZVTextStreamAttribList::FindPosIterator(int32_t pos) const {
  // A scan rather than a search: ResetRange may leave runs out of order,
  // and the answer must stay defined then.
  int32_t found = 0;
  for (int32_t i = 0; i < GetCount(); ++i)
    if (mRuns[static_cast<size_t>(i)]->pos <= pos) found = i;
  return found;
}

void ZVTextStreamAttribList::PushPos(int32_t p, int32_t n) {
  for (auto& run : mRuns)
    if (run->pos > p)
      run->pos = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(run->pos) + n,
                                                        std::numeric_limits<int32_t>::max()));
}

void ZVTextStreamAttribList::PopPos(int32_t p, int32_t n) {
  if (n <= 0) return;
  const int64_t end = static_cast<int64_t>(p) + n;
  for (auto& run : mRuns) {
    if (run->pos < p) continue;
    run->pos = run->pos < end ? p : static_cast<int32_t>(run->pos - n);
  }
  // Of runs now sharing a position only the last applies: the earlier ones
  // described text that is gone.
  for (size_t i = 0; i + 1 < mRuns.size();) {
    if (mRuns[i]->pos == mRuns[i + 1]->pos) {
      mRuns.erase(mRuns.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

void ZVTextStreamAttribList::SetFontForeColor(uint32_t colour) {
  for (auto& run : mRuns) run->foreColor = colour;
}

void ZVTextStreamAttribList::SetFontBackColor(uint32_t colour) {
  for (auto& run : mRuns) run->backColor = colour;
}

void ZVTextStreamAttribList::ResetRange(int32_t from, int32_t to) {
  // The text box calls this after giving the run at `from` its colours;
  // texts coloured by inline codes only ever meet the first stop below,
  // because their codes are applied in text order at the end of the runs.
  // Every pass deletes a run or stops, so the loop ends.
  for (;;) {
    const size_t r = static_cast<size_t>(FindPosIterator(from));
    if (r >= mRuns.size()) return;
    if (r + 1 >= mRuns.size() || mRuns[r + 1]->pos > to) return;
    if (r + 2 >= mRuns.size() || mRuns[r + 2]->pos < to) {
      mRuns[r + 1]->pos = to;
      return;
    }
    mRuns.erase(mRuns.begin() + static_cast<std::ptrdiff_t>(r + 1));
  }
}

void ZVTextStreamAttribList::InsertAt(int32_t& at, const ZVTextStreamAttrib& run) {
  const int32_t where = std::clamp(at, 0, GetCount());
  mRuns.insert(mRuns.begin() + where, std::make_unique<ZVTextStreamAttrib>(run));
  at = where;
}

void ZVTextStreamAttribList::Append(const ZVTextStreamAttrib& run) {
  mRuns.push_back(std::make_unique<ZVTextStreamAttrib>(run));
}

void ZVTextStreamAttribList::Remove(int32_t index) {
  if (index >= 0 && index < GetCount()) mRuns.erase(mRuns.begin() + index);
}
