/*
 * Supplies the fallback behaviour of script values, the null value, and the table that turns type
 * names into type identifiers. A conversion that a value kind does not override throws a
 * GplException, so using a value as the wrong type ends in a script error instead of a misread
 * value. The name table is shared by the whole process; the first lookup fills it with the
 * built-in names, and registration can extend it before or after that.
 */
#include "gpltype.h"

#include "gplexception.h"
#include "gplstring.h"

std::map<ZVString, GplTypeID, GplType::NameLess> GplType::theTranslator;

namespace {

// The message travels as the argument of "%s", so a percent sign in it is never taken as a format.
// Being noreturn lets the conversions below end without a return value.
[[noreturn]] void BadConversion(const char* message) { throw GplException(-1, ZVString(), "%s", message); }

}  // namespace

ZVString GplType::FormattedType() const { return ZVString("type??"); }
ZVString GplType::FormattedValue() const { return ZVString("value??"); }
void GplType::Zap() {}
// False even when a value is compared with itself; equality exists only for kinds that override
// this.
bool GplType::operator==(const GplType&) const { return false; }
// Copies nothing and reports nothing, so a kind without its own assignment keeps its old value.
GplType& GplType::operator=(const GplType&) { return *this; }
void GplType::InitFromString(const ZVString&) {}
void GplType::SerUnserialize(MemSerialBlock&) {}

int32_t& GplType::asINT() { BadConversion("bad conversion to int&"); }
bool& GplType::asBOOL() { BadConversion("bad conversion to bool&"); }
ZVString& GplType::asSTRING() { BadConversion("bad conversion to string&"); }
GplValueList& GplType::asLIST() { BadConversion("bad conversion to list&"); }
zvFixedLP& GplType::asFLOAT() { BadConversion("bad conversion to float&"); }
GplCoordPair& GplType::asCOORD() { BadConversion("bad conversion to coord&"); }
GplInteger& GplType::asGplInteger() { BadConversion("bad conversion to gplinteger&"); }
GplBoolean& GplType::asGplBoolean() { BadConversion("bad conversion to gplboolean&"); }
GplString& GplType::asGplString() { BadConversion("bad conversion to gplstring&"); }
GplList& GplType::asGplList() { BadConversion("bad conversion to gpllist&"); }
GplFloat& GplType::asGplFloat() { BadConversion("bad conversion to gplfloat&"); }
GplFunction& GplType::asGplFunction() { BadConversion("bad conversion to gplfunction&"); }
GplCoord& GplType::asGplCoord() { BadConversion("bad conversion to gplcoord&"); }
GplAgentRef& GplType::asGplAgentRef() { BadConversion("bad conversion to gplagent&"); }
int32_t GplType::asINTVAL() const { BadConversion("bad conversion to int"); }
bool GplType::asBOOLVAL() const { BadConversion("bad conversion to bool"); }
ZVString GplType::asSTRINGVAL() const { BadConversion("bad conversion to string"); }
zvFixedLP GplType::asFLOATVAL() const { BadConversion("bad conversion to float"); }

ExpressionType GplType::isType() const {
  // The cast keeps the number, so both enumerations must number the kinds from NULLTYPE to
  // FUNCTION alike.
  if (mType >= NULLTYPE && mType <= FUNCTION) return static_cast<ExpressionType>(mType);
  if (mType == UNKNOWTYPE) return EXPR_NONE;
  return EXPR_UNDEFINED;
}

void GplType::RegisterGplType(const GplString& name, GplTypeID type) {
  // emplace leaves an existing entry alone, so the first registration of a name wins, even over a
  // built-in name if it came before the first lookup.
  theTranslator.emplace(name.asSTRINGVAL(), type);
}

GplTypeID GplType::GetGplTypeID(const GplString& name) {
  static bool filled = false;
  if (!filled) {
    filled = true;
    static const struct {
      const char* name;
      GplTypeID type;
    } kNames[] = {
        {"UNKNOWTYPE", UNKNOWTYPE},     {"INTEGER", INTEGER},
        {"FLOAT", FLOAT},               {"STRING", STRING},
        {"LIST", LIST},                 {"AGENTREF", AGENTREF},
        {"BOOLEAN", BOOLEAN},           {"COORD", COORD},
        {"FUNCTION", FUNCTION},         {"NULLTYPE", NULLTYPE},
        {"class GplInteger", INTEGER},  {"class GplFloat", FLOAT},
        {"class GplString", STRING},    {"class GplList", LIST},
        {"class GplAgentRef", AGENTREF}, {"class GplBoolean", BOOLEAN},
        {"class GplCoord", COORD},      {"class GplFunction", FUNCTION},
        {"class GplNull", NULLTYPE},
    };
    for (const auto& n : kNames) RegisterGplType(GplString(n.name), n.type);
  }
  const auto it = theTranslator.find(name.asSTRINGVAL());
  // An unknown name gives the same answer as "NULLTYPE", so callers cannot tell the two apart.
  return it == theTranslator.end() ? NULLTYPE : it->second;
}

// ---- GplNull

void GplNull::BinaryOp(GTM_Frame&, OperationKind) {}
ZVString GplNull::FormattedType() const { return ZVString("null"); }
ZVString GplNull::FormattedValue() const { return ZVString("()"); }
void GplNull::Zap() {}
bool GplNull::operator==(const GplType& other) const { return other.isA() == NULLTYPE; }

GplNull& GplNull::operator=(const GplType& other) {
  // Null accepts only null, and even then nothing is written.
  if (other.isA() != NULLTYPE) throw GplException("Assignment to NULL attempted.");
  return *this;
}
