/*
 * Turns the lines of a tone source into 16-bit samples and wraps them in a WAVE image.
 * KitToneSamples first reads the whole source into a list of steps, each a note with its settings
 * or a reseeding, and only then has Synthesize render the notes in order with one shared noise
 * generator. CompileWave joins this to KitToneWave and serves both the resource and the plain
 * file. Checking runs the other way: ReadBack tests the header of either kind, and Verify goes on
 * to load the resource through a sound manager and compare its samples.
 */
#include "kittone.h"

#include <SDL_mixer.h>

#include <istream>
#include <string>

#include "bstream.h"
#include "glrandom.h"
#include "kitsilentsound.h"
#include "zvfourcc.h"
#include "zvlinuxsnd.h"
#include "zvmempool.h"
#include "zvsndmanager.h"
#include "zvwave.h"

namespace {

const uint32_t kWAVE = ZVMakeID("WAVE");

constexpr uint32_t kMaxNoteMs = 60000;
constexpr uint32_t kMaxToneMs = 600000;
// Above half the rate a tone is no longer the tone asked for.
constexpr uint32_t kMaxFrequency = kKitToneRate / 2;
constexpr int32_t kFullScale = 32767;

enum class Wave { kSquare, kTriangle, kSaw, kNoise };

struct Settings {
  Wave wave = Wave::kSquare;
  uint32_t volume = 100;
  uint32_t attackMs = 0;
  uint32_t releaseMs = 0;
};

// A plain decimal number of at most nine digits (no sign).
bool ParseCount(const KitWord& w, uint32_t& value) {
  // Nine digits reach at most 999999999, so the 32-bit sum below cannot overflow.
  if (w.quoted || w.text.empty() || w.text.size() > 9) return false;
  value = 0;
  for (char c : w.text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint32_t>(c - '0');
  }
  return true;
}

// Rounds down: 1 ms gives 22 samples, not 22.05. The product needs 64 bits, as 600000 ms times
// 22050 is past 13 billion.
uint64_t SamplesFor(uint32_t ms) { return static_cast<uint64_t>(ms) * kKitToneRate / 1000; }

void PutSample(std::string& pcm, int32_t v) {
  const uint16_t u = static_cast<uint16_t>(static_cast<int16_t>(v));
  pcm += static_cast<char>(u & 0xFF);
  pcm += static_cast<char>(u >> 8);
}

// One note of frequency hz (0: silence). The phase is the sample's place in
// its period in 1/22050ths: exact for every whole frequency.
void Synthesize(const Settings& s, uint32_t hz, uint32_t ms, GLRandom& noise, std::string& pcm) {
  const int64_t len = static_cast<int64_t>(SamplesFor(ms));
  // Volume 80 gives 26213. A rest has amplitude 0, which makes every wave below come out as
  // silence.
  const int64_t amp = hz == 0 ? 0 : static_cast<int64_t>(kFullScale) * s.volume / 100;
  const int64_t attack = static_cast<int64_t>(SamplesFor(s.attackMs));
  const int64_t release = static_cast<int64_t>(SamplesFor(s.releaseMs));
  const int64_t rate = kKitToneRate;
  int64_t step = -1;  // the noise level's current step (two per period)
  int64_t level = 0;
  for (int64_t n = 0; n < len; ++n) {
    // At 440 Hz sample 50 is at 22000 and sample 51 at 22440 - 22050 = 390, already in the next
    // period.
    const int64_t p = (n * hz) % rate;
    int64_t v = 0;
    switch (s.wave) {
      case Wave::kSquare: v = p < rate / 2 ? amp : -amp; break;
      case Wave::kSaw: v = -amp + 2 * amp * p / rate; break;
      case Wave::kTriangle: {
        // q climbs from 0 towards 4 * amp over one period; the first half maps to -amp up to amp,
        // the second back down, and both formulas give amp where they meet at q = 2 * amp.
        const int64_t q = 4 * amp * p / rate;
        v = q < 2 * amp ? q - amp : 3 * amp - q;
        break;
      }
      case Wave::kNoise: {
        const int64_t k = n * hz * 2 / rate;
        // At 441 Hz k grows by one every 25 samples, and the level holds in between. With
        // amplitude 0 nothing is drawn, so a rest leaves the noise sequence where it was.
        if (k != step && amp > 0) {
          step = k;
          level = static_cast<int64_t>(noise.RandomKnuthN(static_cast<uint32_t>(2 * amp))) - amp;
        }
        v = level;
        break;
      }
    }
    // The tests keep the divisors above 0: a ramp of no samples is passed over. An attack starts
    // the note at 0, a release ends it at 0, and where the two overlap both factors apply.
    if (n < attack) v = v * n / attack;
    const int64_t left = len - 1 - n;
    if (left < release) v = v * left / release;
    PutSample(pcm, static_cast<int32_t>(v));
  }
}

bool WaveByName(const std::string& name, Wave& wave) {
  static const struct {
    const char* name;
    Wave wave;
  } kWaves[] = {{"square", Wave::kSquare}, {"triangle", Wave::kTriangle}, {"saw", Wave::kSaw}, {"noise", Wave::kNoise}};
  for (const auto& w : kWaves)
    if (name == w.name) return wave = w.wave, true;
  return false;
}

// Checks the samples of a written image with the WAVE reader: the kit's
// one format and every sample byte in place.
bool ReadBack(const std::string& bytes, const std::string& what, KitDiag& diag) {
  ZVMemReadBuf buf(bytes.data(), bytes.size());
  std::istream is(&buf);
  ibstream in(is);
  tWAVEFORMATEX* format = nullptr;
  int32_t offset = 0, size = 0;
  if (!ReadWAVEHeader(in, &format, &offset, &size)) {
    diag.what = what + ": the WAVE reader refuses it";
    return false;
  }
  // 44 is the 12-byte RIFF header, the 8 + 16 bytes of "fmt " and the 8-byte "data" header; the
  // samples must then fill the rest of the image.
  const bool ok = format->wFormatTag == kWAVEFormatPCM && format->nChannels == 1 &&
                  format->nSamplesPerSec == kKitToneRate && format->wBitsPerSample == 16 && offset == 44 &&
                  static_cast<size_t>(size) == bytes.size() - 44;
  DeallocMPPtr(format);
  if (!ok) diag.what = what + ": the WAVE reader finds another format";
  return ok;
}

// The samples as the driver keeps them for the game's device (22050 Hz
// 16-bit big-endian stereo): each mono sample byte-swapped, in both lanes.
std::string DeviceFrames(const std::string& pcm) {
  std::string out;
  out.reserve(pcm.size() * 2);
  for (size_t i = 0; i + 1 < pcm.size(); i += 2) {
    // A sample 0x1234, stored as 34 12, becomes the frame 12 34 12 34.
    const char be[2] = {pcm[i + 1], pcm[i]};
    out.append(be, 2).append(be, 2);
  }
  return out;
}

bool CompileWave(const KitSource& src, std::string& out, KitDiag& diag) {
  std::vector<KitLine> lines;
  if (!KitReadLines(src.path, src.text, lines, diag)) return false;
  std::string pcm;
  if (!KitToneSamples(src.path, lines, pcm, diag)) return false;
  out = KitToneWave(pcm);
  return true;
}

bool Accepts(uint32_t type) { return type == kWAVE; }

bool Compile(const KitSource& src, std::vector<KitResource>& out, KitDiag& diag) {
  KitResource res{src.type, src.id, src.name, {}};
  if (!CompileWave(src, res.bytes, diag)) return false;
  out.push_back(std::move(res));
  return true;
}

// The resource is loaded again through the "WAVE" translator from the
// libraries the driver has open, as the game loads it, and the frames the
// sound driver made must be the resource's samples.
bool Verify(const KitResource& res, const KitLookup&, KitDiag& diag) {
  const std::string what = "WAVE " + std::to_string(res.id);
  diag.line = 0;
  if (!ReadBack(res.bytes, what, diag)) return false;
  // Lives until the function returns, so a manager installed here is still there when the buffer
  // is given back below.
  KitSilentSoundScope sound;
  ZVSndManager* manager = gpZVSndManager;
  if (!manager || !manager->IsAudible()) {
    diag.what = what + ": no sound manager to load it with";
    return false;
  }
  ZVSndBuffer* b = manager->GetZvLibWAVE(nullptr, res.id);
  const auto* driven = dynamic_cast<ZVLinuxSndBuffer*>(b);
  const Mix_Chunk* chunk = driven ? driven->GetChunk() : nullptr;
  int32_t rate = 0;
  // Must be worked out before the buffer is given back, as the chunk comes from it.
  const bool ok = chunk && b->GetFrequency(&rate) && rate == static_cast<int32_t>(kKitToneRate) &&
                  DeviceFrames(res.bytes.substr(44)) ==
                      std::string(reinterpret_cast<const char*>(chunk->abuf), chunk->alen);
  if (b) {
    // Given back for good: freed once the cache lets go of it.
    b->Free();
    b->DeallocBuffer();
  }
  if (!ok) diag.what = what + ": the WAVE translator does not load it as written";
  return ok;
}

bool VerifyFile(const std::string& path, const std::string& bytes, KitDiag& diag) {
  diag.line = 0;
  return ReadBack(bytes, path, diag);
}

}  // namespace

bool KitToneSamples(const std::string& path, const std::vector<KitLine>& lines, std::string& pcm, KitDiag& diag) {
  pcm.clear();
  // Every line is checked before any sample is made.
  struct Step {
    // A copy, so a later setting line leaves the notes before it as they were.
    Settings settings;
    uint32_t hz = 0, ms = 0;
    uint32_t seed = 0;  // a step that reseeds the noise, else 0
  };
  std::vector<Step> steps;
  Settings s;
  uint64_t totalMs = 0;
  for (const KitLine& line : lines) {
    auto fail = [&](const std::string& what) {
      diag = {path, line.line, what};
      return false;
    };
    const std::string& key = line.words[0].text;
    const size_t args = line.words.size() - 1;
    std::vector<uint32_t> v;
    // Callers test args first, so the indexes stay within the words.
    auto numbers = [&](size_t from, size_t count) {
      for (size_t i = from; i < from + count; ++i) {
        uint32_t x = 0;
        if (!ParseCount(line.words[i], x)) return false;
        v.push_back(x);
      }
      return true;
    };
    auto note = [&](uint32_t hz, uint32_t ms) {
      if (ms == 0 || ms > kMaxNoteMs) return fail("a note lasts 1 to " + std::to_string(kMaxNoteMs) + " ms");
      if (hz > kMaxFrequency) return fail("a tone above " + std::to_string(kMaxFrequency) + " Hz");
      // Each entry of a note list counts by itself: "notes 120 262 330 - 392" adds 120 four times,
      // 480 ms.
      totalMs += ms;
      if (totalMs > kMaxToneMs) return fail("the sound is longer than " + std::to_string(kMaxToneMs) + " ms");
      steps.push_back({s, hz, ms, 0});
      return true;
    };
    if (key == "wave") {
      if (args != 1 || !WaveByName(line.words[1].text, s.wave))
        return fail("wave takes one of square, triangle, saw, noise");
    } else if (key == "volume") {
      if (args != 1 || !numbers(1, 1) || v[0] > 100) return fail("volume takes a percentage, 0 to 100");
      s.volume = v[0];
    } else if (key == "envelope") {
      if (args != 2 || !numbers(1, 2) || v[0] > kMaxNoteMs || v[1] > kMaxNoteMs)
        return fail("envelope takes attack and release in ms");
      s.attackMs = v[0], s.releaseMs = v[1];
    } else if (key == "seed") {
      // Seed 0 would take the time of day.
      if (args != 1 || !numbers(1, 1) || v[0] == 0) return fail("seed takes a number from 1");
      // Queued among the notes, so the noise restarts at this place in the sound and not for the
      // notes above it. It adds no time.
      steps.push_back({s, 0, 0, v[0]});
    } else if (key == "tone") {
      if (args != 2 || !numbers(1, 2)) return fail("tone takes a frequency in Hz and a length in ms");
      if (v[0] == 0) return fail("a tone of 0 Hz (a rest is \"rest\")");
      if (!note(v[0], v[1])) return false;
    } else if (key == "rest") {
      if (args != 1 || !numbers(1, 1)) return fail("rest takes a length in ms");
      if (!note(0, v[0])) return false;
    } else if (key == "notes") {
      if (args < 2 || !numbers(1, 1)) return fail("notes takes a length in ms and at least one note");
      const uint32_t ms = v[0];
      for (size_t i = 2; i < line.words.size(); ++i) {
        uint32_t hz = 0;
        // A quoted "-" is not a rest and is then refused as a number.
        const bool restNote = !line.words[i].quoted && line.words[i].text == "-";
        if (!restNote && (!ParseCount(line.words[i], hz) || hz == 0))
          return fail("\"" + line.words[i].text + "\" is no frequency in Hz nor \"-\"");
        if (!note(hz, ms)) return false;
      }
    } else {
      return fail("unknown statement \"" + key + "\"");
    }
  }
  // Settings and seeds alone add no time, so a source without a note ends here.
  if (totalMs == 0) {
    diag = {path, lines.empty() ? 1 : lines.back().line, "no note in the sound"};
    return false;
  }
  // An upper bound, since each note rounds down by itself: twenty notes of 1 ms make 440 samples,
  // where 20 ms reserves room for 441.
  pcm.reserve(static_cast<size_t>(SamplesFor(static_cast<uint32_t>(totalMs))) * 2);
  // One generator for the whole sound, so a second noise note goes on in the sequence instead of
  // starting it again.
  GLRandom noise;
  noise.Seed(1);
  for (const Step& step : steps) {
    if (step.seed != 0)
      noise.Seed(step.seed);
    else
      Synthesize(step.settings, step.hz, step.ms, noise, pcm);
  }
  return true;
}

std::string KitToneWave(const std::string& pcm) {
  return ZVWaveBuilder().Format(kWAVEFormatPCM, 1, kKitToneRate, 16).Data(pcm).Bytes();
}

const KitForm kKitFormTone = {".tone", Accepts, Compile, CompileWave, Verify, VerifyFile};
