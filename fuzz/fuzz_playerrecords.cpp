// The player's records over arbitrary data: the first byte picks the
// player record (0), the statistics record (1) or an advisor check's
// record (2), the rest is the record. A record read without error must
// write and read back the same bytes.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "advisorchecks.h"
#include "bstream.h"
#include "game_level.h"
#include "gs_player.h"
#include "gs_playerstat.h"

namespace {

// Reads with read(in), writes with write(out); the stored bytes must read
// back and write again the same.
template <class Make, class ReadFn, class WriteFn>
void RoundTrip(const std::string& bytes, Make make, ReadFn read, WriteFn write) {
  auto readFrom = [&](auto& object, const std::string& data) {
    ZVMemReadBuf buffer(data.data(), data.size());
    std::istream is(&buffer);
    ibstream in(is);
    return read(object, in);
  };
  auto stored = [&](auto& object) {
    std::ostringstream os;
    obstream out(os);
    if (write(object, out) != 0) __builtin_trap();
    return os.str();
  };
  auto object = make();
  if (readFrom(*object, bytes) != 0) return;
  const std::string first = stored(*object);
  auto again = make();
  if (readFrom(*again, first) != 0 || stored(*again) != first) __builtin_trap();
}

GS_Level& Level() {
  static GS_Level* level = new GS_Level;
  return *level;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 3) {
    case 0:
      RoundTrip(
          bytes,
          [] {
            auto player = std::make_unique<GS_Player>();
            player->SetIndex(1);
            return player;
          },
          [](GS_Player& p, ibstream& in) { return p.Unserialize(&Level(), in); },
          [](GS_Player& p, obstream& out) { return p.Serialize(&Level(), out); });
      break;
    case 1:
      RoundTrip(
          bytes, [] { return std::make_unique<GS_PlayerStat>(); },
          [](GS_PlayerStat& s, ibstream& in) { return s.Unserialize(in); },
          [](GS_PlayerStat& s, obstream& out) { return s.Serialize(out); });
      break;
    default:
      RoundTrip(
          bytes, [] { return std::make_unique<Pseudo_LowPriorityThread>(); },
          [](Pseudo_LowPriorityThread& c, ibstream& in) { return c.Unserialize(in); },
          [](Pseudo_LowPriorityThread& c, obstream& out) { return c.Serialize(out); });
      break;
  }
  return 0;
}
