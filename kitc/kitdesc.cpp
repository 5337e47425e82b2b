// Description records (".txt" in a library manifest): one record a source,
// of the kind the manifest's type names, written by the engine's
// description writer with the engine-part writers and, for units, the
// game's part writers:
//   DMOV  a movement (subtype 1): rates, step, path value, flags
//   DUNT  a unit type: subtype 0 ground object, 2 building (BuildingDesc),
//         3 mobile unit (VehicleDesc), 4 reward flag (GS_OverlayDesc); its
//         image, movement slots, flags, the panel a press on it opens (a
//         template of the kit), a building's upgrade chain, guild flag
//         and the mobile types it recruits, a mobile unit's starting
//         statistics, a missile's explosion script and a flag's stacking
//         row
//   DTRN  a terrain type naming its texture image; each `part` line adds a
//         DTPT terrain part record and fills that texture slot
//   DSND  a sound (subtype 1) and its phases
//   DACT  an action (subtype 1): the image set shown while acting, its
//         sound and phases, the missile or effector it makes, its rate and
//         reach, and what runs when it takes effect (a script by name, a
//         procedure of the program by number)
// The manifest gives the identifier; the resource's name is the record's
// short name, as the description library writer names its entries.
//
// Every record is read back with the game's readers (the description lists
// the game makes at start-up, game parts included) and must be written
// again into the same bytes.

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "actiondesc.h"
#include "bstream.h"
#include "gamedesc.h"
#include "ge_iotranslator.h"
#include "gs_desclists.h"
#include "gs_descparts.h"
#include "kitattrs.h"
#include "kitdesclists.h"
#include "kitdriver.h"
#include "kitlines.h"
#include "sounddesc.h"
#include "terraindesc.h"
#include "zvfourcc.h"

namespace {

constexpr uint32_t kDMOV = ZVMakeID("DMOV");
constexpr uint32_t kDUNT = ZVMakeID("DUNT");
constexpr uint32_t kDTRN = ZVMakeID("DTRN");
constexpr uint32_t kDTPT = ZVMakeID("DTPT");
constexpr uint32_t kDSND = ZVMakeID("DSND");
constexpr uint32_t kDACT = ZVMakeID("DACT");
constexpr uint32_t kSMNU = ZVMakeID("SMNU");
constexpr int64_t kMaxInt = 0x7FFFFFFF;
// The game multiplies by the factor in 22.10 fixed point; a factor of 100
// already prices the third building of a type beyond any treasury.
constexpr int64_t kMaxCostFactor = 100;
// A building whose source names no factor: every one costs the same. The
// game part's own default, 0, would make every building after the first
// free.
constexpr float kDefaultCostFactor = 1.0f;

bool Accepts(uint32_t type) {
  return type == kDMOV || type == kDUNT || type == kDTRN || type == kDSND || type == kDACT;
}

// The lists a record of each tag goes into.
class DescLists : public KitDescLists {
 public:
  static GameDescList* ListOf(uint32_t tag) {
    if (tag == kDMOV) return gpMoveTypeList;
    if (tag == kDUNT) return gpUnitTypeList;
    if (tag == kDTRN) return gpTerrainTypeList;
    if (tag == kDTPT) return gpTerrainPartList;
    if (tag == kDSND) return gpSoundTypeList;
    if (tag == kDACT) return gpActionTypeList;
    return nullptr;
  }
};

// The record's resource through the description writer; false when the
// writer fails.
bool Store(uint32_t tag, GameDescData* record, std::string& bytes) {
  std::ostringstream os;
  obstream out(os);
  GameSerializeInfo info(&GameDescManager::Instance()->GetTranslatorList(), &out);
  if (info.SerializeBlock(tag, record) != 0 || out.GetError() != 0) return false;
  bytes = os.str();
  return true;
}

std::string ShortName(const GameDescData* r) {
  return r->GetShortName() ? std::string(r->GetShortName()->_trueDataPtr()) : std::string();
}

std::string Quote(uint32_t id) { return "\"" + KitIdText(id) + "\""; }

// One source's record being filled.
class DescSource {
 public:
  DescSource(const KitSource& src, KitDiag& diag) : src_(src), diag_(diag), attrs_(src.path, diag) {}

  bool Compile(std::vector<KitResource>& out) {
    if (!KitReadLines(src_.path, src_.text, lines_, diag_)) return false;
    if (lines_.empty() || lines_[0].words[0].text != "subtype")
      return attrs_.Fail(lines_.empty() ? 1 : lines_[0].line, "a description begins with its subtype");
    const KitLine& first = lines_[0];
    int32_t subType = 0;
    if (!attrs_.Words(first, 2) || !attrs_.Int(first, 1, 0, 6, subType)) return false;
    if (!CheckSubType(first, subType)) return false;
    GameDescList* list = DescLists::ListOf(src_.type);
    record_.reset(list->AllocData(subType));
    record_->mID = src_.id;
    if (auto* b = dynamic_cast<BuildingDesc*>(record_->GetGamePart())) b->costFactor = kDefaultCostFactor;
    for (size_t i = 1; i < lines_.size(); ++i)
      if (!Line(lines_[i])) return false;
    if (!Finish(first)) return false;
    KitResource r;
    r.type = src_.type;
    r.id = src_.id;
    r.name = ShortName(record_.get());
    if (!src_.name.empty() && src_.name != r.name)
      return attrs_.Fail(first.line, "the manifest names the resource \"" + src_.name +
                                         "\": a description's resource takes its short name \"" + r.name + "\"");
    if (!Store(src_.type, record_.get(), r.bytes)) return attrs_.Fail(first.line, "the description writer failed");
    out.push_back(std::move(r));
    for (KitResource& p : parts_) out.push_back(std::move(p));
    return true;
  }

 private:
  bool CheckSubType(const KitLine& l, int32_t subType) {
    const uint32_t id = src_.id;
    if (src_.type == kDMOV || src_.type == kDSND || src_.type == kDACT) {
      if (subType != 1) return attrs_.Fail(l.line, "a " + KitIdText(src_.type) + " record has subtype 1");
      return true;
    }
    if (src_.type != kDUNT) return true;
    const char kind = static_cast<char>((id >> 8) & 0xFF);
    const int32_t want = kind == 'V'   ? GEDESC_UNIT_ALT
                         : kind == 'B' ? GEDESC_UNIT
                         : kind == 'G' ? 0
                         : kind == 'R' ? GEDESC_OVERLAY
                                       : -1;
    if (want < 0)
      return attrs_.Fail(l.line, "unit type " + Quote(id) +
                                     ": its second character names its kind: V mobile, B building, G ground object, "
                                     "R reward flag");
    if (subType != want)
      return attrs_.Fail(l.line, "unit type " + Quote(id) + " is a " +
                                     (kind == 'V'   ? "mobile unit (subtype 3)"
                                      : kind == 'B' ? "building (subtype 2)"
                                      : kind == 'R' ? "reward flag (subtype 4)"
                                                    : "ground object (subtype 0)") +
                                     ", not subtype " + std::to_string(subType));
    // Mobile units of these types are placed as ground objects.
    if (id == ZVMakeID("AVk1") || id == ZVMakeID("AVk2") || id == ZVMakeID("AVk3"))
      return attrs_.Fail(l.line, "unit types \"AVk1\" to \"AVk3\" are the game's ground-object mobile units");
    return true;
  }

  bool Line(const KitLine& l) {
    const std::string& key = l.words[0].text;
    if (key == "short" || key == "long") {
      if (!attrs_.Words(l, 2)) return false;
      if (l.words[1].text.empty()) return attrs_.Fail(l.line, key + " name is empty");
      if (key == "short") {
        record_->SetShortName(l.words[1].text.c_str());
      } else {
        record_->SetLongName(l.words[1].text.c_str());
      }
      return true;
    }
    bool known = false;
    if (src_.type == kDMOV && !MoveLine(l, known)) return false;
    if (src_.type == kDUNT && !UnitLine(l, known)) return false;
    if (src_.type == kDTRN && !TerrainLine(l, known)) return false;
    if (src_.type == kDSND && !SoundLine(l, known)) return false;
    if (src_.type == kDACT && !ActionLine(l, known)) return false;
    if (!known) return attrs_.Fail(l.line, "a " + KitIdText(src_.type) + " record has no \"" + key + "\"");
    return true;
  }

  bool MoveLine(const KitLine& l, bool& known) {
    auto* m = static_cast<MovementDesc_Linear_Engine*>(record_->GetEnginePart());
    const std::string& key = l.words[0].text;
    struct Field {
      const char* key;
      int32_t MovementDesc_Linear_Engine::*field;
      int64_t low;
    };
    static const Field kFields[] = {
        {"turnrate", &MovementDesc_Linear_Engine::mTurnRate, 1},
        {"turnvalue", &MovementDesc_Linear_Engine::mTurnValue, 0},
        {"moverate", &MovementDesc_Linear_Engine::mMoveRate, 1},
        {"step", &MovementDesc_Linear_Engine::mStepDistance, 1},
        {"pathvalue", &MovementDesc_Linear_Engine::mPathValue, 0},
        {"minheight", &MovementDesc_Linear_Engine::mStoredMinHeight, 0},
        {"heightoffset", &MovementDesc_Linear_Engine::mStoredHeightOffset, 0},
    };
    for (const Field& f : kFields) {
      if (key != f.key) continue;
      known = true;
      if (!attrs_.Words(l, 2)) return false;
      // The engine divides by the rates; a step of 0 never moves.
      if (f.low == 1 && l.words[1].text == "0")
        return attrs_.Fail(l.line, key + " must be above 0");
      if (!attrs_.Int(l, 1, f.low, kMaxInt, m->*f.field)) return false;
      if (key == "turnrate") turnRate_ = true;
      if (key == "moverate") moveRate_ = true;
      if (key == "step") step_ = true;
      return true;
    }
    if (key == "flags") {
      known = true;
      int32_t v = 0;
      if (!attrs_.Words(l, 2) || !attrs_.Int(l, 1, 0, 0xFFFFFFFFLL, v)) return false;
      m->mFlags = static_cast<uint32_t>(v);
    }
    return true;
  }

  bool UnitLine(const KitLine& l, bool& known) {
    // Flags (subtype 4) have an overlay's engine part: no movement slots.
    auto* u = static_cast<CommonUnitDesc_Engine*>(record_->GetEnginePart());
    const std::string& key = l.words[0].text;
    known = true;
    if (key == "image" || key == "sound") {
      uint32_t id = 0;
      if (!attrs_.Words(l, 2) || !attrs_.Id(l, 1, id)) return false;
      (key == "image" ? u->mImageID : u->mDefaultSoundID) = id;
      if (key == "image") image_ = true;
      return true;
    }
    struct Flag {
      const char* key;
      void (CommonUnitDesc_Engine::*set)(bool);
    };
    static const Flag kFlags[] = {
        {"agent", &CommonUnitDesc_Engine::WantsGPLAgent},
        {"static", &CommonUnitDesc_Engine::IsStatic},
        {"blockground", &CommonUnitDesc_Engine::BlockGroundUnits},
        {"blockflying", &CommonUnitDesc_Engine::BlockFlyingUnits},
        {"directionless", &CommonUnitDesc_Engine::IsDirectionless},
    };
    for (const Flag& f : kFlags) {
      if (key != f.key) continue;
      bool on = false;
      if (!attrs_.Bool(l, on)) return false;
      (u->*f.set)(on);
      return true;
    }
    // explode <script>: run with the firer and the target when a missile
    // of the type arrives, after which it leaves the map. The game keeps a
    // missile without one in the air where it stopped.
    if (key == "explode") {
      if (!attrs_.Words(l, 2)) return false;
      if (l.words[1].text.empty()) return attrs_.Fail(l.line, "explode: the name is empty");
      u->mCleanup.SetGPLProc(l.words[1].text.c_str());
      return true;
    }
    if (key == "movement") {
      // movement <movement type> <DMOV>: the next free slot.
      int32_t kind = 0;
      uint32_t id = 0;
      if (!attrs_.Words(l, 3) || !attrs_.Int(l, 1, 0, kMaxInt, kind) || !attrs_.Id(l, 2, id)) return false;
      GameDescEntry* slots = u->MovementSlots();
      if (slots == nullptr) return attrs_.Fail(l.line, "a reward flag has no movement");
      if (movements_ == 8) return attrs_.Fail(l.line, "a unit has at most 8 movement slots");
      if (src_.lookup && !src_.lookup->Find(kDMOV, id))
        return attrs_.Fail(l.line, "movement " + Quote(id) + " is no DMOV record compiled before this one");
      slots[movements_].mValue = static_cast<uint32_t>(kind);
      slots[movements_].mID = id;
      ++movements_;
      return true;
    }
    if (record_->GetSubType() == GEDESC_UNIT) return BuildingLine(l, known);
    if (record_->GetSubType() == GEDESC_UNIT_ALT) return VehicleLine(l, known);
    if (record_->GetSubType() == GEDESC_OVERLAY) return FlagLine(l, known);
    known = false;
    return true;
  }

  // row <n>: the flags on one unit stand side by side in row n over it
  // (0: each at the unit's own point, over one another).
  bool FlagLine(const KitLine& l, bool& known) {
    auto* f = static_cast<GS_OverlayDesc*>(record_->GetGamePart());
    if (l.words[0].text != "row") {
      known = false;
      return true;
    }
    return attrs_.Words(l, 2) && attrs_.Int(l, 1, 0, 64, f->row);
  }

  // dialog <SMNU id>, or 0 for none: the panel a press on the unit opens.
  // A panel without its template would open nothing in the game and only
  // be logged there, so it must be a template compiled before this record.
  bool PanelLine(const KitLine& l, uint32_t& dialogID) {
    uint32_t id = 0;
    if (!attrs_.Words(l, 2) || !attrs_.Id(l, 1, id)) return false;
    if (id != 0 && src_.lookup && !src_.lookup->Find(kSMNU, id))
      return attrs_.Fail(l.line, "panel " + Quote(id) + " is no dialog template (SMNU) compiled before this record");
    dialogID = id;
    return true;
  }

  // upgrade <type> / upgradefrom <type>: the next and the previous stage of
  // the building's chain, the same family one level up or down (the game
  // reads the level from the fourth character and follows a chain at most
  // twice). The next stage must be a description compiled before this one,
  // so a manifest lists a chain from its top; the previous stage is
  // compiled later and checks its own "upgrade" back.
  bool StageLine(const KitLine& l, uint32_t& stage) {
    uint32_t id = 0;
    if (!attrs_.Words(l, 2) || !attrs_.Id(l, 1, id)) return false;
    const bool up = l.words[0].text == "upgrade";
    const uint32_t own = src_.id;
    const auto level = [](uint32_t t) { return static_cast<int32_t>(t >> 24) - '0'; };
    const bool sameFamily = (id & 0xFFFFFFu) == (own & 0xFFFFFFu);
    const int32_t want = level(own) + (up ? 1 : -1);
    if (!sameFamily || level(id) != want || want < 1 || want > 3)
      return attrs_.Fail(l.line, l.words[0].text + " " + Quote(id) + " is not " + Quote(own) +
                                     "'s family at level " + std::to_string(want));
    if (up && src_.lookup && !src_.lookup->Find(kDUNT, id))
      return attrs_.Fail(l.line, "upgrade " + Quote(id) + " is no description (DUNT) compiled before this one");
    stage = id;
    return true;
  }

  // produces <mobile type>...: the units the building recruits. The game
  // keeps them as a set and addresses them by position in identifier
  // order (the last character first, then the third ...), not in the
  // order written here. Each must be a mobile type compiled before this
  // record, else the recruit button would name and make nothing.
  bool ProducesLine(const KitLine& l, ZVIDList& produced) {
    if (l.words.size() < 2) return attrs_.Fail(l.line, "produces names at least one unit type");
    for (size_t i = 1; i < l.words.size(); ++i) {
      uint32_t id = 0;
      if (!attrs_.Id(l, i, id)) return false;
      if (static_cast<char>((id >> 8) & 0xFF) != 'V')
        return attrs_.Fail(l.line, "produced type " + Quote(id) + " is no mobile unit type (\"V\" second)");
      if (src_.lookup && !src_.lookup->Find(kDUNT, id))
        return attrs_.Fail(l.line,
                           "produced type " + Quote(id) + " has no unit description (DUNT) compiled before this one");
      if (produced.Exists(id)) return attrs_.Fail(l.line, "produced type " + Quote(id) + " is named twice");
      produced.Insert(id);
    }
    return true;
  }

  bool BuildingLine(const KitLine& l, bool& known) {
    auto* b = static_cast<BuildingDesc*>(record_->GetGamePart());
    const std::string& key = l.words[0].text;
    int32_t BuildingDesc::*field = key == "hitpoints" ? &BuildingDesc::hitPoints
                                   : key == "cost"    ? &BuildingDesc::cost
                                   : key == "sight"   ? &BuildingDesc::sightRange
                                   : key == "gold"    ? &BuildingDesc::gold
                                   : key == "members" ? &BuildingDesc::maxMembers
                                                      : nullptr;
    if (field) return attrs_.Words(l, 2) && attrs_.Int(l, 1, 0, kMaxInt, b->*field);
    if (key == "dialog") return PanelLine(l, b->dialogID);
    if (key == "upgrade" || key == "upgradefrom") return StageLine(l, key == "upgrade" ? b->upgradeTo : b->upgradeFrom);
    // revenue taxed <rate> | untaxed | none: "none" hides the panel's tax
    // switches; "untaxed" shows them but the building brings nothing.
    if (key == "revenue") {
      const std::string kind = l.words.size() > 1 ? l.words[1].text : "";
      if (kind == "taxed") {
        if (!attrs_.Words(l, 3) || !attrs_.Int(l, 2, 0, kMaxInt, b->taxRate)) return false;
        b->revenueKind = 2;
        return true;
      }
      if (kind != "untaxed" && kind != "none")
        return attrs_.Fail(l.line, "revenue is \"taxed <rate>\", \"untaxed\" or \"none\"");
      if (!attrs_.Words(l, 2)) return false;
      b->revenueKind = kind == "none" ? 3 : 0;
      b->taxRate = 0;
      return true;
    }
    if (key == "produces") return ProducesLine(l, b->producedTypes);
    // costfactor: each further building of the type costs this many times
    // the one before.
    if (key == "costfactor") return attrs_.Words(l, 2) && attrs_.Factor(l, 1, kMaxCostFactor, b->costFactor);
    // showhp: its hit points are drawn; buildlist false: the build menu
    // never offers it.
    // guild: it keeps members (the heroes it recruits).
    if (key == "showhp" || key == "buildlist" || key == "guild") {
      bool on = false;
      if (!attrs_.Bool(l, on)) return false;
      const bool set = key != "buildlist";
      const int32_t bit = key == "showhp"  ? BuildingDesc::kShowsHitPoints
                          : key == "guild" ? BuildingDesc::kGuild
                                           : BuildingDesc::kNotInBuildList;
      b->flags = on == set ? (b->flags | bit) : (b->flags & ~bit);
      return true;
    }
    known = false;
    return true;
  }

  bool VehicleLine(const KitLine& l, bool& known) {
    auto* v = static_cast<VehicleDesc*>(record_->GetGamePart());
    const std::string& key = l.words[0].text;
    // The starting values a unit of the type is born with.
    static const struct {
      const char* key;
      int32_t VehicleDesc::*field;
    } kFields[] = {
        {"hitpoints", &VehicleDesc::hitPoints},
        {"cost", &VehicleDesc::cost},
        {"sight", &VehicleDesc::sightRange},
        {"gold", &VehicleDesc::gold},
        {"speed", &VehicleDesc::speed},
        {"levelxp", &VehicleDesc::levelXP},
        {"minrange", &VehicleDesc::minAttackRange},
        {"maxrange", &VehicleDesc::maxAttackRange},
        {"strength", &VehicleDesc::strength},
        {"intelligence", &VehicleDesc::intelligence},
        {"artifice", &VehicleDesc::artifice},
        {"vitality", &VehicleDesc::vitality},
        {"willpower", &VehicleDesc::willPower},
        {"charisma", &VehicleDesc::charisma},
        {"handtohand", &VehicleDesc::handToHand},
        {"ranged", &VehicleDesc::ranged},
        {"parry", &VehicleDesc::parry},
        {"dodge", &VehicleDesc::dodge},
        {"magicresistance", &VehicleDesc::magicResistance},
        {"weapondamage", &VehicleDesc::weaponDamage},
        {"armordamage", &VehicleDesc::armorDamage},
        // The game ticks a guild waits before the recruit comes out.
        {"recruittime", &VehicleDesc::extraValue},
    };
    for (const auto& f : kFields)
      if (key == f.key) return attrs_.Words(l, 2) && attrs_.Int(l, 1, 0, kMaxInt, v->*f.field);
    // primarystat <n>: the statistic the attribute panel marks (0
    // strength, 2 artifice, 3 vitality, 4 will power, 5 hand to hand;
    // others mark none).
    if (key == "primarystat") return attrs_.Words(l, 2) && attrs_.Int(l, 1, 0, 9, v->primaryStat);
    // weapon <kind> / armour <kind>: what the hero panels name and picture
    // (weapon kinds 0 to 9, armour kinds 0 to 4, the game's name tables);
    // the research the hero buys raises its grade.
    if (key == "weapon" || key == "armour") {
      ZVAttribList& list = key == "weapon" ? v->weaponList : v->armorList;
      int32_t kind = 0;
      if (!attrs_.Words(l, 2) || !attrs_.Int(l, 1, 0, key == "weapon" ? 9 : 4, kind)) return false;
      list = ZVAttribList();
      list.Insert(1, kind);
      return true;
    }
    if (key == "dialog") return PanelLine(l, v->dialogID);
    // namedbynumber: each unit is called by the long name and a count
    // ("Wizard 3"), the name the graveyard keeps of a dead hero.
    const int32_t bit = key == "heals"           ? VehicleDesc::kHeals
                        : key == "showhp"        ? VehicleDesc::kShowsHitPoints
                        : key == "namedbynumber" ? VehicleDesc::kNamedByNumber
                                                 : 0;
    if (bit) {
      bool on = false;
      if (!attrs_.Bool(l, on)) return false;
      v->flags = on ? (v->flags | bit) : (v->flags & ~bit);
      return true;
    }
    known = false;
    return true;
  }

  bool TerrainLine(const KitLine& l, bool& known) {
    auto* t = static_cast<TerrainDesc_Engine*>(record_->GetEnginePart());
    const std::string& key = l.words[0].text;
    known = true;
    if (key == "image") {
      if (!attrs_.Words(l, 2) || !attrs_.Id(l, 1, t->mTextureImage.id)) return false;
      image_ = true;
      return true;
    }
    if (key == "part") {
      // part <slot> <DTPT> <short name>: a terrain part record of its own.
      int32_t slot = 0;
      uint32_t id = 0;
      if (!attrs_.Words(l, 4) || !attrs_.Int(l, 1, 0, TerrainDesc_Engine::kSlots - 1, slot) ||
          !attrs_.Id(l, 2, id))
        return false;
      if (t->mParts[slot].mID != 0) return attrs_.Fail(l.line, "texture slot " + std::to_string(slot) + " is taken");
      for (const GameDescEntry& e : t->mParts)
        if (e.mID == id) return attrs_.Fail(l.line, "terrain part " + Quote(id) + " is named twice");
      if (l.words[3].text.empty()) return attrs_.Fail(l.line, "part: the short name is empty");
      t->mParts[slot].mID = id;
      std::unique_ptr<GameDescData> part(gpTerrainPartList->AllocData(0));
      part->mID = id;
      part->SetShortName(l.words[3].text.c_str());
      KitResource r;
      r.type = kDTPT;
      r.id = id;
      r.name = l.words[3].text;
      if (!Store(kDTPT, part.get(), r.bytes)) return attrs_.Fail(l.line, "the description writer failed");
      parts_.push_back(std::move(r));
      return true;
    }
    known = false;
    return true;
  }

  bool SoundLine(const KitLine& l, bool& known) {
    auto* s = static_cast<SoundDesc_General_Engine*>(record_->GetEnginePart());
    if (l.words[0].text != "phase") return true;
    // phase <phase> <WAVE resource> [<volume>]
    known = true;
    uint32_t phaseID = 0, wave = 0;
    int32_t volume = 0;
    if (l.words.size() != 3 && l.words.size() != 4) return attrs_.Words(l, 4);
    if (!attrs_.Id(l, 1, phaseID) || !attrs_.Id(l, 2, wave)) return false;
    if (l.words.size() == 4 && !attrs_.Int(l, 3, 0, 10000, volume)) return false;
    if (s->GetPhase(phaseID)) return attrs_.Fail(l.line, "phase " + Quote(phaseID) + " is named twice");
    SoundPhase* p = s->AddPhase(phaseID);
    p->mWaveID = wave;
    if (l.words.size() == 4) {
      p->mFlags |= SoundPhase::kVolume;
      p->mVolume = volume;
    }
    return true;
  }

  bool ActionLine(const KitLine& l, bool& known) {
    auto* a = static_cast<ActionDesc_Std_Engine*>(record_->GetEnginePart());
    const std::string& key = l.words[0].text;
    known = true;
    // Identifiers: image set (0 none: the action takes effect at once),
    // sound record, sound phases.
    struct Ref {
      const char* key;
      uint32_t ActionDesc_Std_Engine::*field;
    };
    static const Ref kRefs[] = {
        {"image", &ActionDesc_Std_Engine::mIMAGID},
        {"sound", &ActionDesc_Std_Engine::mSoundID},
        {"startphase", &ActionDesc_Std_Engine::mStartPhase},
        {"effectphase", &ActionDesc_Std_Engine::mEffectPhase},
    };
    for (const Ref& r : kRefs) {
      if (key != r.key) continue;
      return attrs_.Words(l, 2) && attrs_.Id(l, 1, a->*r.field);
    }
    // missile / effector <DUNT>: a unit type compiled before this record;
    // the engine makes a unit of it when the action takes effect, and a
    // missing type would make nothing there.
    if (key == "missile" || key == "effector") {
      uint32_t id = 0;
      if (!attrs_.Words(l, 2) || !attrs_.Id(l, 1, id)) return false;
      if (src_.lookup && !src_.lookup->Find(kDUNT, id))
        return attrs_.Fail(l.line, key + " " + Quote(id) + " is no unit description (DUNT) compiled before this one");
      (key == "missile" ? a->mMissileID : a->mEffectorID) = id;
      return true;
    }
    // completion <IMAG set>, or "default": the image set after acting.
    if (key == "completion") {
      if (!attrs_.Words(l, 2)) return false;
      if (l.words[1].text == "default") {
        a->mCompletionIMAGID = 0xFFFFFFFFu;
        return true;
      }
      return attrs_.Id(l, 1, a->mCompletionIMAGID);
    }
    // rate: ticks per step of the action order (the engine schedules by
    // it, so never 0); reach in world units, 32 a map cell.
    struct Field {
      const char* key;
      int32_t ActionDesc_Std_Engine::*field;
      int64_t low;
    };
    static const Field kFields[] = {
        {"rate", &ActionDesc_Std_Engine::mRate, 1},
        {"mindistance", &ActionDesc_Std_Engine::mMinDistance, 0},
        {"maxdistance", &ActionDesc_Std_Engine::mMaxDistance, 0},
    };
    for (const Field& f : kFields) {
      if (key != f.key) continue;
      if (!attrs_.Words(l, 2) || !attrs_.Int(l, 1, f.low, kMaxInt, a->*f.field)) return false;
      if (key == "rate") rate_ = true;
      return true;
    }
    // script <name>: run with the actor and its target when the action
    // takes effect.
    if (key == "script") {
      if (!attrs_.Words(l, 2)) return false;
      if (l.words[1].text.empty()) return attrs_.Fail(l.line, "script: the name is empty");
      a->mScriptCall.SetGPLProc(l.words[1].text.c_str());
      return true;
    }
    // procedure <n>: a procedure of the program's table, run after the
    // script (the game's die procedure is 0x2000).
    if (key == "procedure") {
      int32_t n = 0;
      if (!attrs_.Words(l, 2) || !attrs_.Int(l, 1, 0, 0xFFFF, n)) return false;
      a->mScriptCall.cProcID = static_cast<uint32_t>(n);
      return true;
    }
    return SpellLine(l, known);
  }

  // A spell's numbers, the action's game part, which the spell built-ins
  // read: recharge (ticks), the kind a best-spell choice asks for, the
  // caster's lowest experience level, the rank the choice prefers, how
  // long its effector stays, and a script that may refuse the cast.
  bool SpellLine(const KitLine& l, bool& known) {
    auto* n = static_cast<Game_ActionDesc*>(record_->GetGamePart());
    const std::string& key = l.words[0].text;
    struct Field {
      const char* key;
      int32_t Game_ActionDesc::*field;
    };
    static const Field kFields[] = {
        {"timeout", &Game_ActionDesc::timeoutDuration},     {"spellkind", &Game_ActionDesc::spellKind},
        {"spelllevel", &Game_ActionDesc::characterLevel},   {"spellrank", &Game_ActionDesc::spellRank},
        {"effectorduration", &Game_ActionDesc::effectorDuration},
    };
    for (const Field& f : kFields) {
      if (key != f.key) continue;
      return attrs_.Words(l, 2) && attrs_.Int(l, 1, 0, kMaxInt, n->*f.field);
    }
    if (key == "condition") {
      if (!attrs_.Words(l, 2)) return false;
      if (l.words[1].text.empty()) return attrs_.Fail(l.line, "condition: the name is empty");
      n->conditionScript = l.words[1].text.c_str();
      return true;
    }
    known = false;
    return true;
  }

  // What a whole record must have.
  bool Finish(const KitLine& first) {
    const std::string what = KitIdText(src_.type) + " " + Quote(src_.id);
    if (src_.type == kDMOV && (!turnRate_ || !moveRate_ || !step_))
      return attrs_.Fail(first.line, what + " needs turnrate, moverate and step");
    if (src_.type == kDTRN && !image_) return attrs_.Fail(first.line, what + " needs the image of its textures");
    if (src_.type == kDACT && !rate_) return attrs_.Fail(first.line, what + " needs its rate");
    if (src_.type == kDSND &&
        static_cast<SoundDesc_General_Engine*>(record_->GetEnginePart())->GetPhaseCount() == 0)
      return attrs_.Fail(first.line, what + " needs a phase");
    if (src_.type != kDUNT) return true;
    auto* u = static_cast<CommonUnitDesc_Engine*>(record_->GetEnginePart());
    // A unit's image shares its type's identifier unless the source names
    // another.
    if (!image_) u->mImageID = src_.id;
    // The game finds a unit's script object by the type's short name.
    if (u->WantsGPLAgent() && !record_->GetShortName())
      return attrs_.Fail(first.line, what + " has a script object (agent) but no short name");
    return true;
  }

  const KitSource& src_;
  KitDiag& diag_;
  KitAttrs attrs_;
  std::vector<KitLine> lines_;
  std::unique_ptr<GameDescData> record_;
  std::vector<KitResource> parts_;
  int32_t movements_ = 0;
  bool turnRate_ = false, moveRate_ = false, step_ = false, image_ = false, rate_ = false;
};

bool Compile(const KitSource& src, std::vector<KitResource>& out, KitDiag& diag) {
  DescLists lists;
  DescSource source(src, diag);
  return source.Compile(out);
}

// The game's reader over the resource, into a fresh list; the record read
// must be the one named and write the same bytes again.
bool Verify(const KitResource& res, const KitLookup&, KitDiag& diag) {
  DescLists lists;
  GameDescList* list = DescLists::ListOf(res.type);
  if (!list) {
    diag.what = "not a description kind of the kit";
    return false;
  }
  ZVMemReadBuf buffer(res.bytes.data(), res.bytes.size());
  std::istream is(&buffer);
  ibstream in(is);
  GameUnserializeInfo info(&GameDescManager::Instance()->GetTranslatorList(), &in);
  info.target = list;
  const int32_t result = info.Unserialize();
  GameDescData* record = list->FindID(res.id);
  if (result != 0 || list->Count() != 1 || !record) {
    diag.what = "the description reader does not read the record back";
    return false;
  }
  std::string again;
  if (!Store(res.type, record, again) || again != res.bytes) {
    diag.what = "the description record reads back into one that writes other bytes";
    return false;
  }
  if (ShortName(record) != res.name) {
    diag.what = "the description record reads back with another short name";
    return false;
  }
  return true;
}

}  // namespace

extern const KitForm kKitFormDesc = {".txt", Accepts, Compile, nullptr, Verify, nullptr};
