// The movie decoder seam's default: straight to SMPEG.
#include "gs_moviedecoder.h"

namespace {
GS_MovieDecoder gSMPEGDecoder;
// Never null: it starts at the default and Install falls back to it, so callers use it unchecked.
GS_MovieDecoder* gDecoder = &gSMPEGDecoder;
}  // namespace

GS_MovieDecoder* GS_MovieDecoder_Get() { return gDecoder; }
// Null brings the SMPEG default back. The pointer is kept without ownership, so the decoder must
// outlive its use; a movie already open stays with the decoder that made it.
void GS_MovieDecoder_Install(GS_MovieDecoder* decoder) { gDecoder = decoder ? decoder : &gSMPEGDecoder; }

// A movie can come back with an error set, so GS_InitMovie checks Error as well as null and still
// deletes it.
SMPEG* GS_MovieDecoder::NewDescr(int file, SMPEG_Info* info, int sdlAudio) {
  return SMPEG_new_descr(file, info, sdlAudio);
}
const char* GS_MovieDecoder::Error(SMPEG* movie) { return SMPEG_error(movie); }
void GS_MovieDecoder::Delete(SMPEG* movie) { SMPEG_delete(movie); }
void GS_MovieDecoder::SetDisplay(SMPEG* movie, SDL_Surface* surface, SDL_mutex* surfaceLock,
                                 SMPEG_DisplayCallback callback) {
  SMPEG_setdisplay(movie, surface, surfaceLock, callback);
}
void GS_MovieDecoder::Scale(SMPEG* movie, int scale) { SMPEG_scale(movie, scale); }
void GS_MovieDecoder::ScaleXY(SMPEG* movie, int width, int height) { SMPEG_scaleXY(movie, width, height); }
void GS_MovieDecoder::Move(SMPEG* movie, int x, int y) { SMPEG_move(movie, x, y); }
void GS_MovieDecoder::EnableAudio(SMPEG* movie, int enable) { SMPEG_enableaudio(movie, enable); }
int GS_MovieDecoder::WantedSpec(SMPEG* movie, SDL_AudioSpec* wanted) { return SMPEG_wantedSpec(movie, wanted); }
void GS_MovieDecoder::ActualSpec(SMPEG* movie, SDL_AudioSpec* spec) { SMPEG_actualSpec(movie, spec); }
void GS_MovieDecoder::Play(SMPEG* movie) { SMPEG_play(movie); }
void GS_MovieDecoder::Pause(SMPEG* movie) { SMPEG_pause(movie); }
void GS_MovieDecoder::Stop(SMPEG* movie) { SMPEG_stop(movie); }
// Hands out the function itself; the mixer's hook gets it with the movie as its data, so unhook
// before Delete.
GS_MovieDecoder::AudioFeedProc GS_MovieDecoder::AudioFeed() { return SMPEG_playAudioSDL; }
