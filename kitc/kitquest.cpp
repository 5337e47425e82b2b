// Quest sources (kit.txt kind "quest", a "quests/*.q" file from a keyword
// text), written by the game's quest file writer. Top-level keys: name,
// quest, kind, release, size, seed, goal, goalvalue, fractal, maxobjects.
// Sections, each followed by its `node` lines:
//   unitpattern <id> <resolution> [palace] [region <region>]
//                                            node <unit type> <codes> [<weight>]
//   forcepattern <id> <resolution>           node <unit pattern> <codes> [<weight>]
//   regionpattern <id>                       node <region> <frequency> <fragmentation> <distribution> <overlay>
// and the lines
//   region <id> <name> <terrain pattern> <landscape pattern> <fractal setting>
//   player <index 0-7> <name> <gold> <force node>...
//   lair <force node> <unit node> <hit points> <base spawn rate> <dispersion> <history modifier>
// A lair line gives the building a force node's unit pattern places there
// its lair settings (the lair key is force node x 1000 + unit node; a
// value of 0 leaves the building's own). Codes are letters "A" to "Y", the places of the 5 x 5 grid a node may
// take. The first force and region pattern are the quest's.
//
// Refused at their line besides malformed values: a map size that is not
// square, below 64, above 1024 or not a power of two; a region pattern
// without nodes; a force node naming no unit pattern; a unit pattern's region
// that is no region of the quest; a palace type ("ABJ")
// in a pattern not marked palace; the ground-object mobile types "AVk1" to
// "AVk3"; a type of the players' own ("A" first) placed for a player other
// than 0; a
// lair line naming no building of a force node, or one of player 0's
// types, or naming a lair twice. The whole quest must then pass the template's own Validate.
//
// Read back: the game's quest reader over the written file, Validate, and
// the template read must write the same bytes again.

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "kitattrs.h"
#include "kitdriver.h"
#include "kitlines.h"
#include "rgsdistnode.h"
#include "rgsdistpattern.h"
#include "rgslairdata.h"
#include "rgslayoutnode.h"
#include "rgslayoutpattern.h"
#include "rgsmissiontemplate.h"
#include "rgsplayer.h"
#include "rgsregion.h"
#include "zvfourcc.h"

namespace {

constexpr int64_t kMaxInt = 0x7FFFFFFF;

std::string Quote(uint32_t id) { return "\"" + KitIdText(id) + "\""; }

bool IsGroundMobile(uint32_t type) {
  return type == ZVMakeID("AVk1") || type == ZVMakeID("AVk2") || type == ZVMakeID("AVk3");
}
char Char(uint32_t id, int i) { return static_cast<char>((id >> (8 * i)) & 0xFF); }

struct Section {
  enum Kind { kNone, kUnit, kForce, kRegion } kind = kNone;
  int32_t line = 0;
  RGSLayoutPattern layout;
  std::vector<int32_t> nodeLines;
  RGSDistributionPattern dist;
};

class QuestSource {
 public:
  QuestSource(const KitSource& src, KitDiag& diag) : src_(src), diag_(diag), attrs_(src.path, diag) {}

  bool Compile(std::string& out) {
    std::vector<KitLine> lines;
    if (!KitReadLines(src_.path, src_.text, lines, diag_)) return false;
    for (const KitLine& l : lines)
      if (!Line(l)) return false;
    if (!Close()) return false;
    if (!Check()) return false;
    std::ostringstream os;
    os << quest_;
    if (!os) return attrs_.Fail(0, "the quest file writer failed");
    out = os.str();
    return true;
  }

 private:
  bool Line(const KitLine& l) {
    const std::string& key = l.words[0].text;
    if (key == "node") return Node(l);
    if (key == "unitpattern" || key == "forcepattern" || key == "regionpattern") return Open(l);
    if (!Close()) return false;
    if (key == "name") {
      if (!attrs_.Words(l, 2)) return false;
      quest_.SetName(ZVString(l.words[1].text.c_str()));
      return true;
    }
    if (key == "quest") {
      uint32_t id = 0;
      if (!attrs_.Words(l, 2) || !attrs_.Id(l, 1, id)) return false;
      quest_.SetQuestID(id);
      return true;
    }
    if (key == "size") {
      int32_t x = 0, y = 0;
      if (!attrs_.Words(l, 3) || !attrs_.Int(l, 1, 0, kMaxInt, x) || !attrs_.Int(l, 2, 0, kMaxInt, y)) return false;
      if (x != y) return attrs_.Fail(l.line, "the map is square: size " + std::to_string(x) + " x " + std::to_string(y));
      // 64 is the smallest map the generator's sectors still hold a town in.
      if (x < 64 || x > 1024 || (x & (x - 1)) != 0)
        return attrs_.Fail(l.line, "the map size is a power of two from 64 to 1024, not " + std::to_string(x));
      quest_.SetSize({x, y});
      sizeLine_ = l.line;
      return true;
    }
    struct Value {
      const char* key;
      void (RGSMissionTemplate::*set)(int32_t);
      int64_t high;
    };
    static const Value kValues[] = {
        {"kind", &RGSMissionTemplate::SetKind, 1},          {"seed", &RGSMissionTemplate::SetSeed, kMaxInt},
        {"goal", &RGSMissionTemplate::SetGoal, kMaxInt},    {"goalvalue", &RGSMissionTemplate::SetGoalValue, kMaxInt},
        {"fractal", &RGSMissionTemplate::SetFractalValue, kMaxInt},
        {"maxobjects", &RGSMissionTemplate::SetMaxObjects, kMaxInt},
    };
    for (const Value& v : kValues) {
      if (key != v.key) continue;
      int32_t value = 0;
      if (!attrs_.Words(l, 2) || !attrs_.Int(l, 1, 0, v.high, value)) return false;
      (quest_.*v.set)(value);
      return true;
    }
    if (key == "release") {
      int32_t v = 0;
      if (!attrs_.Words(l, 2) || !attrs_.Int(l, 1, 0, 0xFFFFFFFFLL, v)) return false;
      quest_.SetRelease(static_cast<uint32_t>(v));
      return true;
    }
    if (key == "region") return Region(l);
    if (key == "player") return Player(l);
    if (key == "lair") return Lair(l);
    return attrs_.Fail(l.line, "a quest has no \"" + key + "\"");
  }

  bool Open(const KitLine& l) {
    if (!Close()) return false;
    const std::string& key = l.words[0].text;
    section_ = Section();
    section_.line = l.line;
    uint32_t id = 0;
    if (key == "regionpattern") {
      if (!attrs_.Words(l, 2) || !attrs_.Id(l, 1, id)) return false;
      section_.kind = Section::kRegion;
      section_.dist.SetID(id);
      return true;
    }
    const bool unit = key == "unitpattern";
    if (l.words.size() < 3 || l.words.size() > (unit ? 6u : 3u))
      return attrs_.Fail(l.line, key + " takes an identifier and a resolution" +
                                     (unit ? ", then palace, a region or both" : ""));
    int32_t resolution = 0;
    if (!attrs_.Id(l, 1, id) || !attrs_.Int(l, 2, 1, 100, resolution)) return false;
    section_.kind = unit ? Section::kUnit : Section::kForce;
    section_.layout.SetID(id);
    section_.layout.SetResolution(resolution);
    size_t at = 3;
    if (at < l.words.size() && l.words[at].text == "palace") {
      section_.layout.SetPatternType(1);
      ++at;
    }
    if (at < l.words.size() && l.words[at].text == "region" && at + 2 == l.words.size()) {
      uint32_t region = 0;
      if (!attrs_.Id(l, at + 1, region)) return false;
      section_.layout.SetRegionID(region);
      section_.layout.SetTerrainOverride(true);
      regionLines_.emplace_back(region, l.line);
      at += 2;
    }
    if (at != l.words.size())
      return attrs_.Fail(l.line, "unitpattern: \"" + l.words[at].text + "\" is neither palace nor a region");
    return true;
  }

  bool Node(const KitLine& l) {
    if (section_.kind == Section::kNone) return attrs_.Fail(l.line, "a node belongs to a pattern section");
    uint32_t type = 0;
    if (section_.kind == Section::kRegion) {
      int32_t frequency = 0, fragmentation = 0, distribution = 0;
      bool overlay = false;
      if (!attrs_.Words(l, 6) || !attrs_.Id(l, 1, type) || !attrs_.Int(l, 2, 0, kMaxInt, frequency) ||
          !attrs_.Int(l, 3, 0, kMaxInt, fragmentation) || !attrs_.Int(l, 4, 0, 100, distribution))
        return false;
      KitLine last{l.line, {l.words[0], l.words[5]}, l.raw};
      if (!attrs_.Bool(last, overlay)) return false;
      section_.dist.AddNode(RGSDistNode(type, frequency, fragmentation, distribution, overlay));
      return true;
    }
    int32_t weight = 1;
    if (l.words.size() != 3 && l.words.size() != 4)
      return attrs_.Fail(l.line, "node takes a type, its place codes and a weight or nothing");
    if (!attrs_.Id(l, 1, type)) return false;
    if (l.words.size() == 4 && !attrs_.Int(l, 3, 0, kMaxInt, weight)) return false;
    const std::string& codes = l.words[2].text;
    if (codes.empty()) return attrs_.Fail(l.line, "node: no place code");
    RGSLayoutNode node(ZVString("n"), type, weight, 0);
    node.ClearLocations();
    for (char c : codes) {
      if (c < 'A' || c > 'Y') return attrs_.Fail(l.line, std::string("node: place code \"") + c + "\" is not A to Y");
      node.AddLocation(static_cast<unsigned char>(c));
    }
    if (section_.kind == Section::kUnit) {
      if (IsGroundMobile(type))
        return attrs_.Fail(l.line, "unit types \"AVk1\" to \"AVk3\" are the game's ground-object mobile units");
      if (Char(type, 0) == 'A' && Char(type, 1) == 'B' && Char(type, 2) == 'J' &&
          section_.layout.GetPatternType() != 1)
        return attrs_.Fail(l.line, "palace type " + Quote(type) + " in unit pattern " +
                                       Quote(section_.layout.GetID()) + ", which is not marked palace");
    }
    section_.layout.AddNode(node);
    section_.nodeLines.push_back(l.line);
    return true;
  }

  // Files the open section.
  bool Close() {
    Section s = std::move(section_);
    section_ = Section();
    switch (s.kind) {
      case Section::kNone:
        return true;
      case Section::kRegion:
        if (s.dist.GetSize() == 0) return attrs_.Fail(s.line, "region pattern " + Quote(s.dist.GetID()) + " has no node");
        if (quest_.GetRegionPatterns().GetSize() == 0) quest_.SetRegionPatternID(s.dist.GetID());
        quest_.AddRegionPattern(s.dist.GetID(), s.dist);
        return true;
      case Section::kUnit:
      case Section::kForce: {
        if (s.layout.GetSize() == 0) return attrs_.Fail(s.line, "pattern " + Quote(s.layout.GetID()) + " has no node");
        RGSSetOfLayoutPatterns& set = s.kind == Section::kUnit ? quest_.GetUnitPatterns() : quest_.GetForcePatterns();
        if (set.Contains(s.layout.GetID()))
          return attrs_.Fail(s.line, "pattern " + Quote(s.layout.GetID()) + " is named twice");
        set.AddPattern(s.layout);
        if (s.kind == Section::kForce) {
          if (forceLine_ == 0) {
            forceLine_ = s.line;
            forceNodeLines_ = s.nodeLines;
            quest_.SetForcePatternID(s.layout.GetID());
          }
        }
        return true;
      }
    }
    return true;
  }

  bool Region(const KitLine& l) {
    uint32_t id = 0, terrain = 0, landscape = 0, fractal = 0;
    if (!attrs_.Words(l, 6) || !attrs_.Id(l, 1, id) || !attrs_.Id(l, 3, terrain) || !attrs_.Id(l, 4, landscape) ||
        !attrs_.Id(l, 5, fractal))
      return false;
    RGSRegion region(id, ZVString(l.words[2].text.c_str()), 0, 0, terrain, landscape, fractal);
    quest_.AddRegion(id, region);
    return true;
  }

  bool Player(const KitLine& l) {
    int32_t index = 0, gold = 0;
    if (l.words.size() < 5) return attrs_.Fail(l.line, "player takes an index, a name, its gold and its force nodes");
    if (!attrs_.Int(l, 1, 0, 7, index) || !attrs_.Int(l, 3, 0, kMaxInt, gold)) return false;
    if (playerLines_.count(index)) return attrs_.Fail(l.line, "player " + std::to_string(index) + " is named twice");
    RGSPlayer player;
    player.SetUse(true);
    player.SetName(ZVString(l.words[2].text.c_str()));
    player.SetGold(gold);
    for (size_t i = 4; i < l.words.size(); ++i) {
      int32_t force = 0;
      if (!attrs_.Int(l, i, 0, 1000, force)) return false;
      player.AddForce(force);
    }
    quest_.SetPlayer(index, player);
    playerLines_[index] = l.line;
    return true;
  }

  // Checked once the patterns are all read (Check).
  bool Lair(const KitLine& l) {
    int32_t force = 0, unit = 0;
    int32_t values[4] = {};
    if (!attrs_.Words(l, 7) || !attrs_.Int(l, 1, 0, 999, force) || !attrs_.Int(l, 2, 0, 999, unit)) return false;
    for (size_t i = 0; i < 4; ++i)
      if (!attrs_.Int(l, 3 + i, 0, kMaxInt, values[i])) return false;
    const uint32_t key = static_cast<uint32_t>(force * 1000 + unit);
    if (lairLines_.count(key))
      return attrs_.Fail(l.line, "lair " + std::to_string(force) + " " + std::to_string(unit) + " is named twice");
    RGSLairData lair;
    lair.SetHitPoints(values[0]);
    lair.SetBaseSpawnRate(values[1]);
    lair.SetDispersion(values[2]);
    lair.SetHistoryModifier(values[3]);
    quest_.GetLairs()[key] = lair;
    lairLines_[key] = l.line;
    return true;
  }

  // What needs the whole quest.
  bool Check() {
    if (sizeLine_ == 0) return attrs_.Fail(0, "the quest has no size");
    if (forceLine_ == 0) return attrs_.Fail(0, "the quest has no force pattern");
    if (quest_.GetRegionPatterns().GetSize() == 0) return attrs_.Fail(0, "the quest has no region pattern");
    const RGSLayoutPattern& forces = quest_.GetForcePattern();
    for (int32_t i = 0; i < forces.GetSize(); ++i) {
      const uint32_t pattern = forces.GetNode(i).GetType();
      if (!quest_.GetUnitPatterns().Contains(pattern))
        return attrs_.Fail(forceNodeLines_[static_cast<size_t>(i)], "force node: no unit pattern " + Quote(pattern));
    }
    for (const auto& [index, line] : playerLines_) {
      const RGSPlayer& p = quest_.GetPlayer(index);
      for (int32_t f = 0; f < p.GetNumberOfForces(); ++f) {
        const int32_t force = p.GetForceByIndex(f);
        if (force >= forces.GetSize())
          return attrs_.Fail(line, "player " + std::to_string(index) + ": force pattern " +
                                       Quote(forces.GetID()) + " has no node " + std::to_string(force));
        if (index == 0) continue;
        const RGSLayoutPattern& units = quest_.GetUnitPattern(forces.GetNode(force).GetType());
        for (int32_t n = 0; n < units.GetSize(); ++n) {
          const uint32_t type = units.GetNode(n).GetType();
          if (Char(type, 0) == 'A')
            return attrs_.Fail(line, "player " + std::to_string(index) + " would be given " + Quote(type) +
                                         ": types beginning with \"A\" are player 0's");
        }
      }
    }
    for (const auto& [region, line] : regionLines_)
      if (quest_.GetRegions().Contains(region) == 0)
        return attrs_.Fail(line, "unitpattern: the quest has no region " + Quote(region));
    for (const auto& [key, line] : lairLines_) {
      const int32_t force = static_cast<int32_t>(key / 1000), unit = static_cast<int32_t>(key % 1000);
      if (force >= forces.GetSize())
        return attrs_.Fail(line, "lair: force pattern " + Quote(forces.GetID()) + " has no node " + std::to_string(force));
      const RGSLayoutPattern& units = quest_.GetUnitPattern(forces.GetNode(force).GetType());
      if (unit >= units.GetSize())
        return attrs_.Fail(line, "lair: unit pattern " + Quote(units.GetID()) + " has no node " + std::to_string(unit));
      const uint32_t type = units.GetNode(unit).GetType();
      if (Char(type, 1) != 'B' || Char(type, 0) == 'A')
        return attrs_.Fail(line, "lair: " + Quote(type) + " is not a building of the wild");
    }
    ZVString message;
    if (quest_.Validate(message) != 1) return attrs_.Fail(0, std::string("the quest does not validate: ") +
                                                                 message._trueDataPtr());
    return true;
  }

  const KitSource& src_;
  KitDiag& diag_;
  KitAttrs attrs_;
  RGSMissionTemplate quest_;
  Section section_;
  int32_t sizeLine_ = 0;
  int32_t forceLine_ = 0;
  std::vector<int32_t> forceNodeLines_;
  std::map<int32_t, int32_t> playerLines_;
  std::map<uint32_t, int32_t> lairLines_;
  std::vector<std::pair<uint32_t, int32_t>> regionLines_;  // a unit pattern's region, its line
};

bool CompileFile(const KitSource& src, std::string& out, KitDiag& diag) {
  QuestSource source(src, diag);
  return source.Compile(out);
}

bool VerifyFile(const std::string&, const std::string& bytes, KitDiag& diag) {
  return KitStreamReadsBack<RGSMissionTemplate>(bytes, "quest", diag, [&](RGSMissionTemplate& quest) {
    ZVString message;
    if (quest.Validate(message) == 1) return true;
    diag.what = std::string("the quest read back does not validate: ") + message._trueDataPtr();
    return false;
  });
}

}  // namespace

extern const KitForm kKitFormQuest = {"quest", nullptr, nullptr, CompileFile, nullptr, VerifyFile};
