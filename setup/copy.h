#pragma once
// The copy engine: walks the product description, copies the payload of the
// selected options from the media into the install folder (plain, gzip or
// through an archive plugin), checks MD5 sums, runs per-file process
// commands and records every installed node in the current option. Also
// sizes the selection before copying. Single thread; works in the current
// folder (the media) and returns to it.

#include <cstdint>
#include <libxml/tree.h>

#include "plugins.h"

struct install_state;
struct install_file;

// Label passed to the progress procedure (at most 200 characters).
constexpr int PROGRESS_LABEL_SIZE = 201;
extern char current_label[PROGRESS_LABEL_SIZE];

int64_t copy_tree(install_state *state, xmlNodePtr first, progress_callback update);
int64_t copy_node(install_state *state, xmlNodePtr option, const char *dest,
                  progress_callback update);
int64_t copy_list(install_state *state, const char *list, const char *dest,
                  const char *cdrom_id, const char *srcdir, int flatten, xmlNodePtr node,
                  progress_callback update);
int64_t copy_path(install_state *state, const char *path, const char *dest, const char *prefix,
                  int flatten, xmlNodePtr node, progress_callback update);
int64_t copy_directory(install_state *state, const char *folder, const char *dest,
                       const char *prefix, xmlNodePtr node, progress_callback update);
// final_path gets the installed file's path (INSTALL_PATH_SIZE bytes); entry,
// when given, the record of the installed file. Bytes copied, 0 for a link,
// -1 when a stream could not be opened.
int64_t copy_file(install_state *state, const char *prefix, const char *file, const char *dest,
                  char *final_path, int flatten, xmlNodePtr node, progress_callback update,
                  install_file **entry);
int64_t copy_binary(install_state *state, xmlNodePtr node, const char *list, const char *dest,
                    const char *cdrom_id, progress_callback update);
// The name to install: source + ".dynamic" when the source's check script
// accepts this host and that variant exists, else source (result holds
// INSTALL_PATH_SIZE bytes). Both are relative to root when it is given.
void select_dynamic_binary(const char *source, char *result, const char *root);
int copy_script(install_state *state, xmlNodePtr node, const char *script, const char *dest,
                progress_callback update);

uint64_t size_tree(install_state *state, xmlNodePtr first);
uint64_t size_option(install_state *state, xmlNodePtr option);
int has_binaries(xmlNodePtr first);

// Next non-empty entry of a text list into buf (at most limit - 1
// characters): its length, 0 at the end of the text.
int next_list_word(const char **cursor, char *buf, int limit);
