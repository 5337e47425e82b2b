#pragma once
// The input forms of fuzz_gsbundles: a first byte names the reader, the
// rest is what it reads.
#include <cstdint>

enum GSBundlesFuzzForm : uint8_t {
  kFuzzSerializedBundle = 0,  // a length word and a bundle
  kFuzzBatch = 1,             // a batch of bundles from player 2
  kFuzzRecording = 2,         // a whole recorder file, replayed
  kFuzzFormCount = 3,
};
