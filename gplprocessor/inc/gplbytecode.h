#pragma once
// Reading a compiled script file into the script engine's three stores: the
// stored tapes, the symbol table and the initial data table. The engine's
// facade reads every file named by the game data through it, one after the
// other into the same stores.
//
// File layout: int N (the bytes that follow), then one serial-block root
// section header(-1) { int compile-error flag; tape section; symbol
// section; data section } of N bytes (gpltapestorecontainer.h,
// gplsymbols.h, gpldatainitializationtable.h give the sections). The
// smallest file, with three empty sections, is 92 bytes.
//
// A file is read into fresh stores and merged into the engine's (the first
// name wins) only when it was read whole. A file that cannot be opened
// changes nothing and logs nothing; one that is cut short or holds bad data
// (a version or size that does not match, a count below 0 or past the
// block, a text without its zero byte, an operand type above 12, an op above
// 42, a tape without frames) is logged and changes nothing. Nothing a file
// holds stops the program. A set compile-error flag is logged as a warning
// and the file loads as usual.

#include <cstdint>

class GplDataInitializationTable;
class GplSymbols;
class GplTapeStoreContainer;
class MemSerialBlock;
class ZVString;

// The root section's version in every compiled script file.
constexpr int32_t kGplBytecodeVersion = -1;

// Reads the file at path (through the game's file system) into the stores.
// True when it was read whole.
bool GplUnserializeGplBytecode(const ZVString& path, GplTapeStoreContainer& tapes, GplSymbols& symbols,
                               GplDataInitializationTable& data);

// The same for a block already set into a reading MemSerialBlock (the root
// section, without the file's length word); path names it in messages.
bool GplUnserializeGplBytecodeBlock(MemSerialBlock& block, const ZVString& path, GplTapeStoreContainer& tapes,
                                    GplSymbols& symbols, GplDataInitializationTable& data);

// Writes the stores as a root section (no compile errors) into a writing
// MemSerialBlock: what a file read back must give again.
void GplSerializeGplBytecodeBlock(MemSerialBlock& block, GplTapeStoreContainer& tapes, GplSymbols& symbols,
                                  GplDataInitializationTable& data);
