/* A loader audit module (LD_AUDIT) that makes the dynamic loader behave as
 * on a machine without SDL 1.2, SDL_mixer and its decoders, SMPEG, Ogg
 * Vorbis and libcaca: every search for one of them finds nothing, whether
 * the program names it or opens it at run time. The files stay where they
 * are; only this process's loader is refused them, so the test needs no
 * root and no second file system.
 *
 * The system's sound server library reads sound files through libsndfile,
 * which needs libFLAC, libvorbis and libogg of its own: those three are
 * refused only to the program itself, so the machine keeps its sound. */
#define _GNU_SOURCE
#include <link.h>
#include <stddef.h>
#include <string.h>

static const char *const hidden[] = {"libSDL-1.2.", "libSDL_mixer", "libsmpeg", "libvorbisfile",
                                     "libmikmod",   "libmad.",      "libfluidsynth", "libcaca.",
                                     NULL};
static const char *const hidden_from_program[] = {"libvorbis.", "libogg.", "libFLAC.", NULL};

static int listed(const char *name, const char *const *list)
{
    const char *base = strrchr(name, '/');
    base = base ? base + 1 : name;
    for (; *list; ++list)
        if (strncmp(base, *list, strlen(*list)) == 0)
            return 1;
    return 0;
}

unsigned int la_version(unsigned int version)
{
    (void)version;
    return LAV_CURRENT;
}

/* Each object's cookie remembers the object, so a search knows who asks. */
unsigned int la_objopen(struct link_map *map, Lmid_t lmid, uintptr_t *cookie)
{
    (void)lmid;
    *cookie = (uintptr_t)map;
    return 0;
}

char *la_objsearch(const char *name, uintptr_t *cookie, unsigned int flag)
{
    (void)flag;
    const struct link_map *asking = (const struct link_map *)*cookie;
    const int program = asking && asking->l_name && asking->l_name[0] == '\0';
    if (listed(name, hidden) || (program && listed(name, hidden_from_program)))
        return NULL;
    return (char *)name;
}
