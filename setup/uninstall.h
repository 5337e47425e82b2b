#pragma once
// The uninstaller's command line: lists products and removes a product or
// one component by its manifest. Returns the process exit status.
int uninstall_main(int argc, char **argv);
