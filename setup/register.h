#pragma once
// Product registration: writes what this run installed into the
// installed-product database, with the product's uninstall scripts and the
// uninstaller. Single thread.

#include <cstdio>

struct install_state;
struct db_component;

// Set once register_product has a product record; the undo then also takes
// the records of this run out of the database.
extern int product_registered;
// The product record did not exist before this run.
extern int product_created;

void register_product(install_state *state);
// After register_product: the manifest's path when the product is installed
// but could not be registered completely (no registry link, no manifest or
// no uninstaller in the home folder), so that only the uninstaller named
// with that path can remove it; null otherwise.
const char *unregistered_manifest();
// The SETUP_* variables of an uninstall script; every value single-quoted
// for the shell.
void write_script_env(FILE *file, install_state *state, db_component *component);
