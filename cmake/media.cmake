# The media libraries: SDL 1.2, SDL_mixer, SMPEG and the Ogg Vorbis decoder.
# Every library compiles against wkp_media's headers; each program chooses
# what it links. A program whose WKP_STATIC_MEDIA property is true takes
# the static archives, with their own system dependencies shared; every
# other program (tests, tools, fuzzers, tlv_demo.dynamic) the shared
# libraries, each named as needed even where only another media library
# calls it. Nothing else links a media library, so no shared one can leak
# into a static program through a library it uses.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL REQUIRED sdl)
pkg_check_modules(VORBISFILE REQUIRED vorbisfile)
find_path(WKP_SMPEG_INCLUDE_DIR smpeg.h PATH_SUFFIXES smpeg REQUIRED)

set(WKP_MEDIA_LIBS SDL_mixer smpeg SDL vorbisfile vorbis ogg)
set(WKP_MEDIA_SHARED)
set(WKP_MEDIA_STATIC)
foreach(lib ${WKP_MEDIA_LIBS})
  find_library(WKP_MEDIA_${lib}_SO NAMES lib${lib}.so REQUIRED)
  find_library(WKP_MEDIA_${lib}_A NAMES lib${lib}.a REQUIRED)
  list(APPEND WKP_MEDIA_SHARED ${WKP_MEDIA_${lib}_SO})
  list(APPEND WKP_MEDIA_STATIC ${WKP_MEDIA_${lib}_A})
endforeach()

# What the archives need: SDL's and the decoder's own lists. SDL's text-art
# video driver comes from libcaca's archive too (with zlib, which it
# needs); the sound servers' libraries (ALSA, PulseAudio) and X11 stay
# shared: Debian ships no archive of the first two, and X11 belongs to the
# display the program runs on. SDL_mixer's music decoders that the game
# does not use (MOD, FluidSynth, FLAC, MP3) are left out by stand-ins
# linked before the archive (game/static/mixer_unused_decoders.cpp), so
# their libraries are not needed at all.
set(WKP_MEDIA_SYSTEM ${SDL_STATIC_LIBRARIES} ${VORBISFILE_STATIC_LIBRARIES})
list(REMOVE_ITEM WKP_MEDIA_SYSTEM ${WKP_MEDIA_LIBS} caca)
list(REMOVE_DUPLICATES WKP_MEDIA_SYSTEM)
foreach(lib caca slang ncursesw tinfo z)
  find_library(WKP_MEDIA_${lib}_A NAMES lib${lib}.a REQUIRED)
  list(APPEND WKP_MEDIA_STATIC ${WKP_MEDIA_${lib}_A})
endforeach()

add_library(wkp_media INTERFACE)
target_include_directories(wkp_media SYSTEM INTERFACE ${SDL_INCLUDE_DIRS} ${WKP_SMPEG_INCLUDE_DIR})
target_compile_options(wkp_media INTERFACE ${SDL_CFLAGS_OTHER})
set(wkp_static_media "$<BOOL:$<TARGET_PROPERTY:WKP_STATIC_MEDIA>>")
target_link_libraries(wkp_media INTERFACE
  "$<${wkp_static_media}:${WKP_MEDIA_STATIC};${WKP_MEDIA_SYSTEM}>"
  "$<$<NOT:${wkp_static_media}>:-Wl,--push-state,--no-as-needed;${WKP_MEDIA_SHARED};-Wl,--pop-state>")
