/*
 * Puts one shared set of sequence operations over std::vector, std::list and std::deque, and a
 * separate wrapper over std::map. SeqBase holds the standard container, and the class templates
 * derived from it add or hide operations to suit their kind. None of the methods is virtual, so a
 * call through a SeqBase reference gets the base version, even where a derived class has its own.
 * Element access and removal by position pass through BoundsError before the container is touched.
 */
#pragma once
// Value containers with the Tools.h++ names over the standard library.
// Indexing out of range is a programming fault: it throws std::out_of_range
// (the kit reported it as a bounds error) instead of touching memory.

#include <algorithm>
#include <cstddef>
#include <deque>
#include <list>
#include <map>
#include <stdexcept>
#include <vector>

// The largest size_t, returned by index for "not found"; test for it before using the result as a
// position.
constexpr size_t RW_NPOS = static_cast<size_t>(-1);

namespace rwdetail {
// Valid positions are 0 to n - 1, so with n = 0 even position 0 throws.
inline void BoundsError(size_t i, size_t n) {
  if (i >= n) throw std::out_of_range("RW index out of range");
}

// Shared operations of the sequence-like containers.
template <class T, class Seq>
class SeqBase {
 public:
  using value_type = T;
  size_t entries() const { return items_.size(); }
  size_t length() const { return items_.size(); }
  bool isEmpty() const { return items_.empty(); }
  void clear() { items_.clear(); }

  // std::next steps straight to the place in a vector or deque but walks i nodes from the front of
  // a list.
  T& operator[](size_t i) { BoundsError(i, items_.size()); return *std::next(items_.begin(), i); }
  const T& operator[](size_t i) const { BoundsError(i, items_.size()); return *std::next(items_.begin(), i); }
  T& at(size_t i) { return (*this)[i]; }
  const T& at(size_t i) const { return (*this)[i]; }
  T& first() { BoundsError(0, items_.size()); return items_.front(); }
  const T& first() const { BoundsError(0, items_.size()); return items_.front(); }
  T& last() { BoundsError(0, items_.size()); return items_.back(); }
  const T& last() const { BoundsError(0, items_.size()); return items_.back(); }

  void append(const T& v) { items_.push_back(v); }
  void insert(const T& v) { items_.push_back(v); }
  // In a vector this shifts every element up by one, so repeated prepending is costly; a list or
  // deque avoids that.
  void prepend(const T& v) { items_.insert(items_.begin(), v); }
  void insertAt(size_t i, const T& v) {
    // The end itself is a legal place to insert, which BoundsError alone would refuse. With 3
    // entries, position 3 appends and 4 throws.
    if (i > items_.size()) BoundsError(i, items_.size());
    items_.insert(std::next(items_.begin(), i), v);
  }
  T removeAt(size_t i) {
    BoundsError(i, items_.size());
    auto it = std::next(items_.begin(), i);
    // Copied out before the erase, which destroys the element that it refers to.
    T v = *it;
    items_.erase(it);
    return v;
  }
  T removeFirst() { return removeAt(0); }
  // On an empty container the subtraction wraps to the largest size_t, which the bounds check in
  // removeAt then rejects with an exception.
  T removeLast() { return removeAt(items_.size() - 1); }
  // Removes the first element equal to v; true when one was found.
  bool remove(const T& v) {
    auto it = std::find(items_.begin(), items_.end(), v);
    if (it == items_.end()) return false;
    items_.erase(it);
    return true;
  }
  size_t removeAll(const T& v) {
    size_t before = items_.size();
    // std::remove only moves the kept elements forward, in their old order; the erase then cuts
    // off the leftover tail. The drop in size is the number removed.
    items_.erase(std::remove(items_.begin(), items_.end(), v), items_.end());
    return before - items_.size();
  }
  size_t index(const T& v) const {
    auto it = std::find(items_.begin(), items_.end(), v);
    return it == items_.end() ? RW_NPOS : static_cast<size_t>(std::distance(items_.begin(), it));
  }
  bool contains(const T& v) const { return index(v) != RW_NPOS; }
  size_t occurrencesOf(const T& v) const { return std::count(items_.begin(), items_.end(), v); }

  auto begin() { return items_.begin(); }
  auto end() { return items_.end(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }
  // Hands out the container itself, so changes made through it skip the bounds checks and any
  // order a derived class keeps.
  Seq& std() { return items_; }
  const Seq& std() const { return items_; }

 protected:
  Seq items_;
};
}  // namespace rwdetail

template <class T>
class RWTValOrderedVector : public rwdetail::SeqBase<T, std::vector<T>> {
 public:
  RWTValOrderedVector() = default;
  explicit RWTValOrderedVector(size_t capacity) { this->items_.reserve(capacity); }
  // Only reserves room: entries() stays the same, and new elements still have to be appended
  // before they can be indexed. RWTValVector's method of this name does change the count.
  void resize(size_t n) { this->items_.reserve(n); }
  T* data() { return this->items_.data(); }
  const T* data() const { return this->items_.data(); }
};

// Fixed-length vector: `resize` changes the number of elements.
template <class T>
class RWTValVector : public rwdetail::SeqBase<T, std::vector<T>> {
 public:
  RWTValVector() = default;
  explicit RWTValVector(size_t n, const T& v = T()) { this->items_.assign(n, v); }
  // Growing adds value-initialized elements, zero for numbers; shrinking drops those at the end.
  void reshape(size_t n) { this->items_.resize(n); }
  void resize(size_t n) { this->items_.resize(n); }
  T* data() { return this->items_.data(); }
  const T* data() const { return this->items_.data(); }
};

// List nodes stay put, so iterators to other elements survive an insertion or removal.
template <class T>
class RWTValDlist : public rwdetail::SeqBase<T, std::list<T>> {
 public:
  // Walking a list by index is quadratic: walk it in order instead.
  auto begin() { return this->items_.begin(); }
  auto end() { return this->items_.end(); }
  auto begin() const { return this->items_.cbegin(); }
  auto end() const { return this->items_.cend(); }
};

template <class T>
class RWTValDeque : public rwdetail::SeqBase<T, std::deque<T>> {
 public:
  void pushBack(const T& v) { this->items_.push_back(v); }
  void pushFront(const T& v) { this->items_.push_front(v); }
  // Goes through the checked removal, so an empty deque throws std::out_of_range.
  T popFront() { return this->removeFirst(); }
  T popBack() { return this->removeLast(); }
};

// Kept in ascending order; `insert` places each value after its equals.
template <class T, class Less = std::less<T>>
class RWTValSortedVector : public rwdetail::SeqBase<T, std::vector<T>> {
 public:
  void insert(const T& v) {
    // Finds the first element greater than v: adding 3 to 1, 3, 3, 5 places it at position 3. The
    // search relies on the existing order, so writes through operator[] or the iterators must
    // preserve it.
    auto it = std::upper_bound(this->items_.begin(), this->items_.end(), v, Less());
    this->items_.insert(it, v);
  }
  size_t index(const T& v) const {
    auto it = std::lower_bound(this->items_.begin(), this->items_.end(), v, Less());
    // lower_bound stops at the first element not less than v, which may be a greater one. In 1, 3,
    // 3, 5 a search for 4 stops at 5, and since 4 is less than 5 the answer is RW_NPOS.
    if (it == this->items_.end() || Less()(v, *it)) return RW_NPOS;
    return static_cast<size_t>(it - this->items_.begin());
  }
  // Declared again because the base version would call the base's linear index, which compares
  // with == and not with Less.
  bool contains(const T& v) const { return index(v) != RW_NPOS; }

 private:
  using rwdetail::SeqBase<T, std::vector<T>>::append;
  using rwdetail::SeqBase<T, std::vector<T>>::prepend;
  using rwdetail::SeqBase<T, std::vector<T>>::insertAt;
};

// Pointer containers do not own their elements; `clearAndDestroy` deletes them.
template <class T>
class RWTPtrDlist : public rwdetail::SeqBase<T*, std::list<T*>> {
 public:
  void clearAndDestroy() {
    // Each object must be in the list only once, or it would be deleted twice. Null entries do no
    // harm.
    for (T* p : this->items_) delete p;
    this->items_.clear();
  }
};

template <class T>
class RWTPtrDeque : public rwdetail::SeqBase<T*, std::deque<T*>> {
 public:
  void clearAndDestroy() {
    for (T* p : this->items_) delete p;
    this->items_.clear();
  }
};

template <class K, class V, class Less = std::less<K>>
class RWTValMap {
 public:
  size_t entries() const { return map_.size(); }
  bool isEmpty() const { return map_.empty(); }
  void clear() { map_.clear(); }
  // Inserts or replaces.
  void insertKeyAndValue(const K& k, const V& v) { map_[k] = v; }
  bool contains(const K& k) const { return map_.count(k) != 0; }
  // Leaves out untouched when the key is absent, so a caller can preset a default.
  bool findValue(const K& k, V& out) const {
    auto it = map_.find(k);
    if (it == map_.end()) return false;
    out = it->second;
    return true;
  }
  bool remove(const K& k) { return map_.erase(k) != 0; }
  // A missing key is inserted with a value-initialized V, so even a read can raise entries();
  // findValue and contains add nothing.
  V& operator[](const K& k) { return map_[k]; }
  auto begin() { return map_.begin(); }
  auto end() { return map_.end(); }
  auto begin() const { return map_.begin(); }
  auto end() const { return map_.end(); }

 private:
  std::map<K, V, Less> map_;
};
