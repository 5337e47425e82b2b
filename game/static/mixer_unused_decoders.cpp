// Stand-ins for the music decoders of the static SDL_mixer archive that the
// game never uses: MOD (libmikmod), MIDI through FluidSynth, FLAC and MP3
// (libmad). The archive keeps each decoder in members of its own; these
// definitions come first on tlv_demo's link line, so those members, and
// with them the decoder libraries, stay out of the program. The game plays
// WAV and Ogg Vorbis music, and MIDI through SDL_mixer's own Timidity.
//
// SDL_mixer 1.2 calls these by the names and shapes below. Each reports the
// decoder as missing: an init fails, a loader sets an error and gives no
// song, so SDL_mixer treats such a file as it treats any format it was
// built without. The remaining calls take a song only a loader can make,
// so they never run.
#include <SDL.h>

extern "C" {

// MOD music (libmikmod).
int Mix_InitMOD() {
  SDL_SetError("MOD music is not supported by this program");
  return -1;
}
void Mix_QuitMOD() {}
int MOD_init(SDL_AudioSpec*) { return -1; }
void MOD_exit() {}
void* MOD_new_RW(SDL_RWops*, int) {
  SDL_SetError("MOD music is not supported by this program");
  return nullptr;
}
void MOD_setvolume(void*, int) {}
void MOD_play(void*) {}
int MOD_playing(void*) { return 0; }
int MOD_playAudio(void*, Uint8*, int len) { return len; }
void MOD_stop(void*) {}
void MOD_delete(void*) {}
void MOD_jump_to_time(void*, double) {}

// MIDI through FluidSynth.
int Mix_InitFluidSynth() {
  SDL_SetError("FluidSynth is not supported by this program");
  return -1;
}
void Mix_QuitFluidSynth() {}
int fluidsynth_init(SDL_AudioSpec*) { return -1; }
void* fluidsynth_loadsong_RW(SDL_RWops*, int) {
  SDL_SetError("FluidSynth is not supported by this program");
  return nullptr;
}
void fluidsynth_freesong(void*) {}
void fluidsynth_start(void*) {}
void fluidsynth_stop(void*) {}
int fluidsynth_active(void*) { return 0; }
void fluidsynth_setvolume(void*, int) {}
int fluidsynth_playsome(void*, void*, int) { return 0; }

// FLAC music and samples (libFLAC).
int Mix_InitFLAC() {
  SDL_SetError("FLAC is not supported by this program");
  return -1;
}
void Mix_QuitFLAC() {}
SDL_AudioSpec* Mix_LoadFLAC_RW(SDL_RWops*, int, SDL_AudioSpec*, Uint8**, Uint32*) {
  SDL_SetError("FLAC is not supported by this program");
  return nullptr;
}
int FLAC_init(SDL_AudioSpec*) { return -1; }
void* FLAC_new_RW(SDL_RWops*, int) {
  SDL_SetError("FLAC is not supported by this program");
  return nullptr;
}
void FLAC_setvolume(void*, int) {}
void FLAC_play(void*) {}
int FLAC_playing(void*) { return 0; }
int FLAC_playAudio(void*, Uint8*, int len) { return len; }
void FLAC_stop(void*) {}
void FLAC_delete(void*) {}
void FLAC_jump_to_time(void*, double) {}

// MP3 music (libmad).
void* mad_openFileRW(SDL_RWops*, SDL_AudioSpec*, int) {
  SDL_SetError("MP3 music is not supported by this program");
  return nullptr;
}
void mad_closeFile(void*) {}
void mad_start(void*) {}
void mad_stop(void*) {}
int mad_isPlaying(void*) { return 0; }
void mad_getSamples(void*, Uint8*, int) {}
void mad_seek(void*, double) {}
void mad_setVolume(void*, int) {}

}  // extern "C"
