// The stored forms of the gm matrices and vectors as splines and saved
// games carry them: any bytes read as a gmMatrix4, gmMatrix3, gmVector4 and
// gmVector3 in turn. A read that fails must leave its value unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "bstream.h"
#include "gm/gmMat3.h"
#include "gm/gmMat4.h"
#include "gm/gmVec3.h"
#include "gm/gmVec4.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream is(std::string(reinterpret_cast<const char*>(data), size));
  ibstream in(is);
  const gmMatrix4 m4Before = gmMatrix4::identity();
  gmMatrix4 m4 = m4Before;
  if (!m4.Unserialize(in) && m4 != m4Before) std::abort();
  gmMatrix3 m3 = gmMatrix3::identity();
  if (!m3.Unserialize(in) && m3 != gmMatrix3::identity()) std::abort();
  gmVector4 v4(1, 2, 3, 4);
  if (!v4.Unserialize(in) && v4 != gmVector4(1, 2, 3, 4)) std::abort();
  gmVector3 v3(5, 6, 7);
  if (!v3.Unserialize(in) && v3 != gmVector3(5, 6, 7)) std::abort();
  std::ostringstream os;
  obstream out(os);
  m4.Serialize(out);
  m3.Serialize(out);
  v4.Serialize(out);
  if (os.str().size() != 64 + 36 + 16) std::abort();
  return 0;
}
