// The stored form of unit image parts and what a load must compute again.

#include "unitimg.h"

#include "bstream.h"

// (stand-in bodies until the stored form lands)

bool UnitIMGPartEntry::Unserialize_Ver1(ibstream&) { return false; }
bool UnitIMGPartEntry::Unserialize_Ver2(ibstream&) { return false; }
bool UnitIMGPartEntry::Serialize(obstream&) { return false; }
bool UnitIMG::_RestoreCalculatedData() { return true; }
