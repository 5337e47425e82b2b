// Generator constant sources (kit.txt kind "constants", a "data/*.rgs"
// file from a keyword text), written by the game's constant file writer.
// Lines:
//   release <number>        maxobjects <number>
//   values <type 0-4> <distribution low> <high> <clump low> <high>
//   terrain | surface | landscape | mobject <id>, each followed by
//     node <type> <frequency> <fragmentation> <distribution> <overlay>
//   fractal <id> <maximum offset, whole units> <Hurst exponent, 16.16>
// A pattern-value record not given keeps the writer's default. Refused at
// their line besides malformed values: a clump high value below 4 (the
// surface chart divides the clump size by a quarter of it), a fractal
// offset of 32768 or more (it would not fit the 16.16 value), a pattern
// without nodes, an identifier given twice in one set.
//
// Read back: the game's constant reader over the written file, and the
// set read must write the same bytes again.

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kitattrs.h"
#include "kitdriver.h"
#include "kitlines.h"
#include "rgscnstn.h"
#include "rgsdistnode.h"
#include "rgsdistpattern.h"
#include "rgsfractalsettings.h"
#include "rgspatternvalues.h"
#include "rgssetofdistpatterns.h"
#include "rgssetoffractalsettings.h"

namespace {

constexpr int64_t kMaxInt = 0x7FFFFFFF;
constexpr int32_t kLowestClumpHigh = 4;
constexpr int32_t kOffsetLimit = 32767;  // whole units that fit 16.16

std::string Quote(uint32_t id) { return "\"" + KitIdText(id) + "\""; }

class ConstantSource {
 public:
  ConstantSource(const KitSource& src, KitDiag& diag) : src_(src), diag_(diag), attrs_(src.path, diag) {}

  bool Compile(std::string& out) {
    std::vector<KitLine> lines;
    if (!KitReadLines(src_.path, src_.text, lines, diag_)) return false;
    for (const KitLine& l : lines)
      if (!Line(l)) return false;
    if (!Close()) return false;
    set_.SetTerrainPatterns(sets_[0]);
    set_.SetSurfacePatterns(sets_[1]);
    set_.SetLandscapePatterns(sets_[2]);
    set_.SetMobjectPatterns(sets_[3]);
    set_.SetSetOfFractals(fractals_);
    std::ostringstream os;
    os << set_;
    if (!os) return attrs_.Fail(0, "the constant file writer failed");
    out = os.str();
    return true;
  }

 private:
  static int SetIndex(const std::string& key) {
    static const char* const kSets[] = {"terrain", "surface", "landscape", "mobject"};
    for (int i = 0; i < 4; ++i)
      if (key == kSets[i]) return i;
    return -1;
  }

  bool Line(const KitLine& l) {
    const std::string& key = l.words[0].text;
    if (key == "node") return Node(l);
    if (!Close()) return false;
    const int set = SetIndex(key);
    if (set >= 0) {
      uint32_t id = 0;
      if (!attrs_.Words(l, 2) || !attrs_.Id(l, 1, id)) return false;
      if (sets_[set].Contains(id)) return attrs_.Fail(l.line, key + " pattern " + Quote(id) + " is named twice");
      open_ = set;
      openLine_ = l.line;
      pattern_ = RGSDistributionPattern();
      pattern_.SetID(id);
      return true;
    }
    int32_t v = 0;
    if (key == "release") {
      if (!attrs_.Words(l, 2) || !attrs_.Int(l, 1, 0, 0xFFFFFFFFLL, v)) return false;
      set_.SetRelease(static_cast<uint32_t>(v));
      return true;
    }
    if (key == "maxobjects") {
      if (!attrs_.Words(l, 2) || !attrs_.Int(l, 1, 0, kMaxInt, v)) return false;
      set_.SetMaxObjects(v);
      return true;
    }
    if (key == "values") return Values(l);
    if (key == "fractal") return Fractal(l);
    return attrs_.Fail(l.line, "a constant set has no \"" + key + "\"");
  }

  bool Values(const KitLine& l) {
    int32_t type = 0, distLow = 0, distHigh = 0, clumpLow = 0, clumpHigh = 0;
    if (!attrs_.Words(l, 6) || !attrs_.Int(l, 1, 0, RGSConstantSupport::kPatternValueTypes - 1, type) ||
        !attrs_.Int(l, 2, 0, kMaxInt, distLow) || !attrs_.Int(l, 3, distLow, kMaxInt, distHigh) ||
        !attrs_.Int(l, 4, 0, kMaxInt, clumpLow) || !attrs_.Int(l, 5, 0, kMaxInt, clumpHigh))
      return false;
    if (clumpHigh < kLowestClumpHigh)
      return attrs_.Fail(l.line, "the clump high value is at least " + std::to_string(kLowestClumpHigh) + ", not " +
                                     std::to_string(clumpHigh));
    if (clumpHigh < clumpLow) return attrs_.Fail(l.line, "the clump range runs from low to high");
    if (!valueTypes_.insert(type).second)
      return attrs_.Fail(l.line, "pattern values " + std::to_string(type) + " are given twice");
    RGSPatternValues values;
    values.SetDistRange(distLow, distHigh);
    values.SetClumpRange(clumpLow, clumpHigh);
    set_.SetPatternValueByType(type, values);
    return true;
  }

  bool Fractal(const KitLine& l) {
    uint32_t id = 0;
    int32_t offset = 0, exponent = 0;
    if (!attrs_.Words(l, 4) || !attrs_.Id(l, 1, id) || !attrs_.Int(l, 2, 0, kOffsetLimit, offset) ||
        !attrs_.Int(l, 3, 0, 0x10000, exponent))
      return false;
    if (!fractalIDs_.insert(id).second) return attrs_.Fail(l.line, "fractal setting " + Quote(id) + " is named twice");
    RGSFractalSettings f;
    f.SetID(id);
    f.SetHurstExponent(zvFixed::FromRaw(exponent));
    f.SetMaxOffset(zvFixed::FromRaw(offset * 65536));
    fractals_.AddFractalSettings(f);
    return true;
  }

  bool Node(const KitLine& l) {
    if (open_ < 0) return attrs_.Fail(l.line, "a node belongs to a pattern");
    uint32_t type = 0;
    int32_t frequency = 0, fragmentation = 0, distribution = 0;
    bool overlay = false;
    if (!attrs_.Words(l, 6) || !attrs_.Id(l, 1, type) || !attrs_.Int(l, 2, 0, kMaxInt, frequency) ||
        !attrs_.Int(l, 3, 0, kMaxInt, fragmentation) || !attrs_.Int(l, 4, 0, 100, distribution))
      return false;
    const KitLine last{l.line, {l.words[0], l.words[5]}, l.raw};
    if (!attrs_.Bool(last, overlay)) return false;
    pattern_.AddNode(RGSDistNode(type, frequency, fragmentation, distribution, overlay));
    return true;
  }

  bool Close() {
    if (open_ < 0) return true;
    const int set = open_;
    open_ = -1;
    if (pattern_.GetSize() == 0) return attrs_.Fail(openLine_, "pattern " + Quote(pattern_.GetID()) + " has no node");
    sets_[set].AddPattern(pattern_);
    return true;
  }

  const KitSource& src_;
  KitDiag& diag_;
  KitAttrs attrs_;
  RGSConstantSupport set_;
  RGSSetOfDistPatterns sets_[4];
  RGSSetOfFractalSettings fractals_;
  std::set<int32_t> valueTypes_;
  std::set<uint32_t> fractalIDs_;
  RGSDistributionPattern pattern_;
  int open_ = -1;
  int32_t openLine_ = 0;
};

bool CompileFile(const KitSource& src, std::string& out, KitDiag& diag) {
  ConstantSource source(src, diag);
  return source.Compile(out);
}

bool VerifyFile(const std::string&, const std::string& bytes, KitDiag& diag) {
  return KitStreamReadsBack<RGSConstantSupport>(bytes, "constant set", diag, [](RGSConstantSupport&) { return true; });
}

}  // namespace

extern const KitForm kKitFormConstants = {"constants", nullptr, nullptr, CompileFile, nullptr, VerifyFile};
