#pragma once
// A width x height grid of values for the generator's charts: one block of
// elements stored row by row plus a table of row starts, so element (x, y)
// is one row look-up and one index (rows[y][x]). The grid owns both blocks;
// a copy gets blocks of its own. Game thread only.
//
// A negative width or height makes an empty grid (sizes come from quest
// files); a grid of more than 2^31 - 1 elements, which the charts could not
// index, fails as an allocation does (std::bad_alloc). Indices are the
// caller's to keep inside the grid.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

template <typename T>
class Array2D {
 public:
  Array2D() = default;
  Array2D(int32_t width, int32_t height) { Make(width, height); }
  Array2D(const Array2D& other) {
    Make(other.mWidth, other.mHeight);
    std::copy(other.mData.get(), other.mData.get() + Count(), mData.get());
  }
  Array2D& operator=(const Array2D& other) {
    if (this != &other) {
      Array2D copy(other);
      Swap(copy);
    }
    return *this;
  }
  virtual ~Array2D() = default;

  int32_t Width() const { return mWidth; }
  int32_t Height() const { return mHeight; }
  bool Contains(int32_t x, int32_t y) const { return x >= 0 && x < mWidth && y >= 0 && y < mHeight; }

  T* operator[](int32_t row) { return mRows[row]; }
  const T* operator[](int32_t row) const { return mRows[row]; }
  T& At(int32_t x, int32_t y) { return mRows[y][x]; }
  const T& At(int32_t x, int32_t y) const { return mRows[y][x]; }
  // The elements row by row: element (x, y) is Data()[y * width + x].
  T* Data() { return mData.get(); }
  const T* Data() const { return mData.get(); }

 private:
  size_t Count() const { return static_cast<size_t>(mWidth) * static_cast<size_t>(mHeight); }

  void Make(int32_t width, int32_t height) {
    mWidth = std::max<int32_t>(width, 0);
    mHeight = std::max<int32_t>(height, 0);
    if (mWidth == 0 || mHeight == 0) mWidth = mHeight = 0;
    if (Count() > static_cast<size_t>(INT32_MAX)) throw std::bad_alloc();
    mData = std::make_unique<T[]>(Count());
    mRows = std::make_unique<T*[]>(static_cast<size_t>(mHeight));
    for (int32_t r = 0; r < mHeight; ++r) mRows[r] = mData.get() + static_cast<size_t>(r) * mWidth;
  }

  void Swap(Array2D& other) {
    std::swap(mWidth, other.mWidth);
    std::swap(mHeight, other.mHeight);
    std::swap(mData, other.mData);
    std::swap(mRows, other.mRows);
  }

  int32_t mWidth = 0;
  int32_t mHeight = 0;
  std::unique_ptr<T[]> mData;
  std::unique_ptr<T*[]> mRows;
};
