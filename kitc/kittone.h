#pragma once
// The ".tone" form: a sound computed from a few lines, given as a "WAVE"
// resource or a .wav file (both the same RIFF image: 16-bit mono PCM at
// 22050 Hz, "fmt " before "data").
//
// Source, one statement a line, `#` comments:
//   wave square            square, triangle, saw or noise
//   volume 80              percent of full scale, 0 to 100 (start: 100)
//   envelope 5 30          linear attack and release in ms (start: 0 0)
//   seed 7                 restarts the noise sequence (start: 1)
//   tone 440 100           one note: frequency in Hz (1 to 11025), ms
//   notes 120 262 330 - 392  a note list: each note 120 ms, "-" a rest
//   rest 50                silence, ms
// Settings hold for the notes after them; every note gets the envelope.
// Notes run 1 to 60000 ms, the whole sound at most 600000 ms.
//
// Samples are computed in integer arithmetic only, so every compiler and
// optimisation gives the same bytes; noise comes from a seeded GLRandom.

#include <cstdint>
#include <string>
#include <vector>

#include "kitform.h"
#include "kitlines.h"

constexpr uint32_t kKitToneRate = 22050;

// The samples of the source's lines as 16-bit little-endian bytes; false
// with the diagnostic (file set to path) on a faulty line.
bool KitToneSamples(const std::string& path, const std::vector<KitLine>& lines, std::string& pcm, KitDiag& diag);

// The RIFF image of the samples.
std::string KitToneWave(const std::string& pcm);

extern const KitForm kKitFormTone;
