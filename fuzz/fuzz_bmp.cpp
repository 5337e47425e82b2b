// BMP files from outside (title and promotion pictures): any bytes read
// into a picture or into nothing, never a fault; a picture that loads is
// written back and read again.
#include <sstream>

#include "bstream.h"
#include "picture_fuzz_common.h"
#include "zvpictbmp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 18) || !picfuzz::Fits(kZVPictBMP, data, size)) return 0;
  picfuzz::SetUpOnce();
  BReadStreamSource src = picfuzz::Memory(data, size);
  ZVPictStdReader reader;
  const int32_t e = ZVPict_BMP_Read(&src, kBRSDescriptor, &reader);
  ZVPict* p = reader.ClaimPicture();
  if (!p) return 0;
  if (e != 0) __builtin_trap();
  picfuzz::Check(p);
  std::ostringstream os;
  {
    obstream out(os);
    if (ZVPict_BMP_Write(out, p->GetOffport()) != 0) __builtin_trap();
  }
  const std::string back = os.str();
  BReadStreamSource again = picfuzz::Memory(reinterpret_cast<const uint8_t*>(back.data()), back.size());
  ZVPictStdReader r2;
  if (ZVPict_BMP_Read(&again, kBRSDescriptor, &r2) != 0) __builtin_trap();
  delete r2.ClaimPicture();
  delete p;
  return 0;
}
