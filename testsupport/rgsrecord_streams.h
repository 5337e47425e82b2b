#pragma once
// Stream helpers for the generator records' tests: a record's stored bytes,
// a read from bytes (over a seekable buffer, or a plain one that cannot
// tell how much is left), and LONG / identifier writers for hand-made forms.

#include <cstdint>
#include <initializer_list>
#include <istream>
#include <sstream>
#include <streambuf>
#include <string>

#include "bstream.h"

namespace rgstest {

template <class T>
std::string Stored(const T& record) {
  std::ostringstream os;
  obstream out(os);
  out << record;
  return os.str();
}

// A buffer that cannot seek, so a reader cannot learn the bytes left.
class UnseekableBuf : public std::streambuf {
 public:
  explicit UnseekableBuf(std::string bytes) : bytes_(std::move(bytes)) {
    setg(bytes_.data(), bytes_.data(), bytes_.data() + bytes_.size());
  }

 private:
  std::string bytes_;
};

// Reads one record with `read` (a callable taking ibstream&) and answers
// the stream's error.
template <class F>
int32_t ReadWith(const std::string& bytes, F read, bool seekable = true) {
  ZVMemReadBuf memory(bytes.data(), bytes.size());
  UnseekableBuf plain(bytes);
  std::istream is(seekable ? static_cast<std::streambuf*>(&memory) : &plain);
  ibstream in(is);
  read(in);
  return in.GetError();
}

template <class T>
int32_t ReadInto(T& record, const std::string& bytes, bool seekable = true) {
  return ReadWith(bytes, [&](ibstream& in) { in >> record; }, seekable);
}

inline std::string Longs(std::initializer_list<int32_t> values) {
  std::ostringstream os;
  obstream out(os);
  for (int32_t v : values) out.WriteLONG(v);
  return os.str();
}

inline std::string Id(uint32_t id) {
  std::ostringstream os;
  obstream out(os);
  out.WriteZVID(id);
  return os.str();
}

inline std::string Text(const char* text) {
  std::ostringstream os;
  obstream out(os);
  ZVString(text).serialize(out);
  return os.str();
}

}  // namespace rgstest
