// The game program: everything happens in GS_Main.
#include "gs_startup.h"

int main(int argc, char** argv) { return GS_Main(argc, argv); }
