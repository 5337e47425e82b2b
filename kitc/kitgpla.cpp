// Script assembly (".gpla"): a compiled script file, made by the project's
// script assembler. The names of the engine's and the game's built-ins are
// reserved: a built-in wins over a script of its name, so such a script
// would never run. The kit's scripts are all the game loads, so every
// function a script or a data set names must be one of them or a built-in,
// and every #name operand a constant of the kit or an attribute's name:
// the game would bind anything else to nothing. Includes are read through
// the driver, inside the first source's folder. A refusal keeps the
// assembler's own file and line.
//
// The written file is read back with the script runtime's reader into
// fresh stores, and the stores must write the same bytes again.
//
// The constants the game evaluates by name must be there as integer
// constants ("const #Name = value"): the game reads a missing one as 0, and
// divides by some of them or counts ticks with them. Refused at the
// constant's line, or at the file's last line when it is missing.
//
// A script that ends the game (DeclareVictory, DeclareLoss) at a map point
// asks the end sequence for a marker unit of type "MVa3" there; without that
// type in the kit no marker can be made, and the victory would centre the
// view on an unmarked place. So, unless the kit has it, every such call
// must end at (0, 0): a position given as a literal MakeCoord(0, 0) call,
// and DeclareVictory never without one (it would end at the palace).
// Refused at the call's line.

#include <algorithm>
#include <strings.h>

#include <cstring>
#include <string>
#include <vector>

#include "game_misc_globals.h"
#include "genattribute.h"
#include "gplai_imp.h"
#include "gplasm.h"
#include "gplbytecode.h"
#include "gpldatainitializationtable.h"
#include "gplfunctionset.h"
#include "gplsymbols.h"
#include "gpltapestore.h"
#include "gpltapestorecontainer.h"
#include "gs_builtins.h"
#include "kitdriver.h"
#include "memserialblock.h"
#include "projectfunctions.h"
#include "zvfourcc.h"
#include "zvmempool.h"
#include "zvstring.h"

namespace {

// The "#" constants the game evaluates and the values each may not take:
// the mini view's cycle and the reward step are divisors, and the level's
// hit-point steps count in whole periods of at least one tick.
struct GameConstant {
  const char* name;
  bool hasLeast;
  int32_t least;
  bool nonZero = false;
};
const GameConstant kGameConstants[] = {
    {"#RewardInitial", false, 0},
    {"#RewardDelta", false, 0, true},
    {"#advisor_timeout_low_treasury", false, 0},
    {"#advisor_trigger_amount_low_treasury", false, 0},
    {"#advisor_timeout_need_heroes", false, 0},
    {"#advisor_timeout_elves_available", false, 0},
    {"#advisor_timeout_dwarves_available", false, 0},
    {"#RageOfKrolmCost", false, 0},
    {"#AssemblyCost", false, 0},
    {"#MoveCampCost", false, 0},
    {"#miniview_cycle_rate", false, 0, true},
    {"#MessageBoxScrollSpeed", false, 0},
    {"#PeriodicHPDeltaPeriod", true, 1},
    {"#PoisonInterval", true, 1},
    {"#HealingInterval", true, 1},
    {"#construction_minpercent_notblocked", false, 0},
    {"#Wiz_Tower_Enchantment_Duration", false, 0},
    {"#WizTowerUpgradeCost", false, 0},
    {"#SpellCastRange", false, 0},
    {"#LevelSpellRangeBonus", false, 0},
};

// Gathered once, by registering both sets into a function set of our own
// that stands in the runtime's slot only while they register.
const std::vector<std::string>& BuiltinNames() {
  static const std::vector<std::string> names = [] {
    GplFunctionSet*& slot = GetGplAI_Imp()->AccessProjectFunctionSet();
    GplFunctionSet* const runtimeSet = slot;
    GplFunctionSet own;
    slot = &own;
    RegisterEngineFunctions();
    RegisterGSFunctions();
    slot = runtimeSet;
    std::vector<std::string> all;
    for (const auto& entry : own)
      if (!entry.first.isEmpty()) all.emplace_back(entry.first.data());
    return all;
  }();
  return names;
}

// The game's attribute names, as "#Name" operands give them.
const std::vector<std::string>& AttributeNames() {
  static const std::vector<std::string> names = [] {
    GS_RegisterAttributeNames();
    std::vector<std::string> all;
    for (auto it = GenAttribute::Begin(); it != GenAttribute::End(); ++it)
      if (!(*it)->GetName().isEmpty()) all.push_back(std::string("#") + (*it)->GetName().data());
    return all;
  }();
  return names;
}

int32_t LastLine(const std::string& text) {
  int32_t lines = 1;
  for (size_t i = 0; i + 1 < text.size(); ++i) lines += text[i] == '\n' ? 1 : 0;
  return lines;
}

// Each constant the game reads: its tape the assembler's constant form (an
// assignment of an integer in frame 1, typed integer).
bool CheckGameConstants(const KitSource& src, GplTapeStoreContainer& tapes, GplSymbols& symbols,
                        KitDiag& diag) {
  for (const GameConstant& c : kGameConstants) {
    const ZVString name(c.name);
    GplTapeStore* tape = tapes.FindTape(name);
    if (tape == nullptr) {
      diag = {src.path, LastLine(src.text), std::string("the game reads ") + c.name + ", which the file lacks"};
      return false;
    }
    GTS_Frame* assign = tape->size() >= 2 ? &tape->at(1) : nullptr;
    // The tape's own line: a constant's frames carry the line that made it.
    int32_t line = 1;
    if (tape->size() > 0) line = std::max(tape->at(tape->size() > 1 ? 1 : 0).GetOpCell().GetLine(), 1);
    const bool integer = assign && tape->size() == 2 && assign->GetOpCell().GetOp() == opAssignEqual &&
                         assign->GetCell(ROW_RESULT).GetType() == EXPR_INTEGER && symbols.SymbolExists(name) &&
                         symbols.AccessSymbol(name).GetType() == EXPR_INTEGER;
    if (!integer) {
      diag = {src.path, line, std::string(c.name) + " is read by the game as an integer constant"};
      return false;
    }
    const int32_t value = assign->GetCell(ROW_RESULT).GetInt();
    if (c.nonZero && value == 0) {
      diag = {src.path, line, std::string(c.name) + " is 0: the game divides by it"};
      return false;
    }
    if (c.hasLeast && value < c.least) {
      diag = {src.path, line, std::string(c.name) + " is " + std::to_string(value) + ", below " + std::to_string(c.least)};
      return false;
    }
  }
  return true;
}

// The name of a function value, with or without its "$", without case.
bool SameName(const ZVString& a, const char* b) {
  const char* text = a.data();
  if (text == nullptr) return false;
  if (*text == '$') ++text;
  return strcasecmp(text, b) == 0;
}

// The frame's result is the integer literal 0 (a call's literal argument).
bool LiteralZero(GplTapeStore& tape, int32_t frame) {
  if (frame < 0 || frame >= tape.size()) return false;
  const GTS_Frame& f = tape.at(static_cast<size_t>(frame));
  const GTS_OperandNode& v = f.GetCell(ROW_RESULT);
  return f.GetOpCell().GetOp() == opNop && v.GetType() == EXPR_INTEGER && v.GetInt() == 0;
}

// The frame is a call of MakeCoord with the literals 0 and 0.
bool OriginCoord(GplTapeStore& tape, int32_t frame) {
  if (frame < 0 || frame >= tape.size()) return false;
  const GTS_Frame& f = tape.at(static_cast<size_t>(frame));
  const auto& args = f.GetOpCell().GetArgOffsets();
  return f.GetOpCell().GetOp() == opLParen && f.GetCell(ROW_LEFT).GetType() == EXPR_FUNCTION &&
         SameName(f.GetCell(ROW_LEFT).GetStr(), "MakeCoord") && args.entries() == 3 && LiteralZero(tape, args[1]) &&
         LiteralZero(tape, args[2]);
}

bool CheckGameEnds(const KitSource& src, GplTapeStoreContainer& tapes, KitDiag& diag) {
  static const uint32_t kDUNT = ZVMakeID("DUNT");
  static const uint32_t kMarker = ZVMakeID("MVa3");
  if (src.lookup != nullptr && src.lookup->Find(kDUNT, kMarker) != nullptr) return true;
  for (auto& entry : tapes) {
    if (entry.second == nullptr) continue;
    GplTapeStore& tape = *entry.second;
    for (int32_t i = 0; i < tape.size(); ++i) {
      const GTS_Frame& f = tape.at(static_cast<size_t>(i));
      if (f.GetOpCell().GetOp() != opLParen || f.GetCell(ROW_LEFT).GetType() != EXPR_FUNCTION) continue;
      const ZVString callee = f.GetCell(ROW_LEFT).GetStr();
      const bool victory = SameName(callee, "DeclareVictory");
      if (!victory && !SameName(callee, "DeclareLoss")) continue;
      const auto& args = f.GetOpCell().GetArgOffsets();
      // Offsets: the call's own, the player, then the position.
      const bool origin = args.entries() >= 3 ? OriginCoord(tape, args[2]) : !victory;
      if (!origin) {
        diag = {src.path, std::max(f.GetOpCell().GetLine(), 1),
                std::string(victory ? "DeclareVictory" : "DeclareLoss") +
                    " ends the game at a map point, where the game places a unit of type MVa3, which the kit lacks: "
                    "give MakeCoord(0, 0)"};
        return false;
      }
    }
  }
  return true;
}

bool CompileFile(const KitSource& src, std::string& out, KitDiag& diag) {
  GplAssembler assembler;
  assembler.SetReservedNames(BuiltinNames());
  // The kit's scripts are all of the game's: a name that is neither one of
  // them nor a built-in would bind to nothing when the game loads.
  assembler.SetKnownFunctions(BuiltinNames());
  // A #name operand the game binds to nothing leaves the operand empty and
  // stops the script where it runs: it must be a constant of the kit or an
  // attribute's name.
  assembler.SetKnownConstants(AttributeNames());
  if (src.readSource) assembler.SetIncludeReader(src.readSource);
  if (!assembler.Assemble(src.text, src.path)) {
    const GplAsmError& e = assembler.Error();
    diag = {e.file.empty() ? src.path : e.file, e.line, e.message};
    return false;
  }
  const std::vector<uint8_t> record = assembler.Record();
  if (record.size() < 4) {
    diag = {src.path, 1, "the assembler wrote no file"};
    return false;
  }
  GplTapeStoreContainer tapes;
  GplSymbols symbols;
  GplDataInitializationTable data;
  MemSerialBlock reader(MemSerialBlock::UNSERIALIZER);
  std::vector<uint8_t> block(record.begin() + 4, record.end());
  reader.SetMemoryBlock(block.data(), static_cast<int32_t>(block.size()));
  if (!GplUnserializeGplBytecodeBlock(reader, ZVString(src.path.c_str()), tapes, symbols, data)) {
    diag = {src.path, 1, "the script reader refuses the assembled file"};
    return false;
  }
  if (!CheckGameConstants(src, tapes, symbols, diag) || !CheckGameEnds(src, tapes, diag)) return false;
  out.assign(record.begin(), record.end());
  return true;
}

bool VerifyFile(const std::string& path, const std::string& bytes, KitDiag& diag) {
  GplTapeStoreContainer tapes;
  GplSymbols symbols;
  GplDataInitializationTable data;
  if (!GplUnserializeGplBytecode(ZVString(path.c_str()), tapes, symbols, data)) {
    diag.what = "the script reader refuses the written file";
    return false;
  }
  MemSerialBlock writer(MemSerialBlock::SERIALIZER);
  GplSerializeGplBytecodeBlock(writer, tapes, symbols, data);
  void* block = writer.CommitToMemoryBlock();
  const int32_t size = writer.GetMemoryBlockSize();
  const bool same = block && size >= 0 && bytes.size() == static_cast<size_t>(size) + 4 &&
                    std::memcmp(bytes.data() + 4, block, static_cast<size_t>(size)) == 0;
  if (block) DeallocMPPtr(block);
  if (!same) diag.what = "the script file reads back into stores that write other bytes";
  return same;
}

}  // namespace

extern const KitForm kKitFormGpla = {".gpla", nullptr, nullptr, CompileFile, nullptr, VerifyFile};
