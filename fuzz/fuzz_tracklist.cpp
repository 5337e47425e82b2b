// The music track list is a data file: reading it must stop cleanly on any
// bytes, and every entry it yields must be safe to ask for (CD numbers of
// any length, names that try to leave the music folder).
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "bstream.h"
#include "ge_musicmanager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  std::istringstream text(std::string(reinterpret_cast<const char*>(data), size));
  ibstream in(text);
  GE_MusicManager music;
  music.DefaultToCDAudio(false);
  music.ReadTrackList(in);
  // Without a sound device nothing plays; the entries are still examined.
  const int32_t count = music.TrackCount();
  for (int32_t track = 1; track <= count && track <= 64; ++track) music.Play(track, track & 1);
  return 0;
}
