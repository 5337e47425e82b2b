#pragma once
// The installer's full-screen front end: every interactive install state as
// text dialogs (class and option lists, path boxes, licence viewer, progress
// gauge). Texts are shown untranslated. Single thread.

#include "install_ui.h"

// Fills driver and answers 1 when standard input is a terminal and the
// dialog screen opens; otherwise 0 and the record is left alone.
int dialog_ui_probe(ui_driver *driver, int *argc, char ***argv);

// 1 plus the number of line feeds in text.
int count_lines(const char *text);
