#pragma once
// What the built-in tests and the built-ins' fuzz target share: the two
// unit descriptions whose units get agents, and the script text that gives
// them (Peasant and Knight of the prototype Mobile: a Gold integer and a
// Think function; NewUnitInit and UnitDelete do nothing).

#include <cstdint>

#include "zvfourcc.h"

inline const uint32_t kBuiltinPeasant = ZVMakeID("BPEA");
inline const uint32_t kBuiltinKnight = ZVMakeID("BKNI");

inline const char* const kBuiltinsSource =
    "prototype Mobile\n"
    "  attr Gold integer\n"
    "  attr Think function\n"
    "end\n"
    "dataset Peasant : Mobile\n"
    "  Gold = \"1\"\n"
    "end\n"
    "dataset Knight : Mobile\n"
    "  Gold = \"2\"\n"
    "end\n"
    "script NewUnitInit(u: agentref)\n"
    "end\n"
    "script UnitDelete(id: integer)\n"
    "end\n";
