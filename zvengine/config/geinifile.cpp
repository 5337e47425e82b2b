// The engine's INI keywords: the word scanner's loop, the value
// conversions and the settings each keyword stores into.

#include "geinifile.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "ge_datapaths.h"
#include "ge_globaldata.h"
#include "ge_gplpath.h"
#include "ge_level.h"
#include "ge_orders.h"
#include "ge_pathfinder.h"
#include "ge_playdata.h"
#include "ge_vrkloadlist.h"
#include "geplayercolors.h"
#include "gplai.h"
#include "unitimg.h"
#include "zvcdaudio.h"
#include "zverror.h"
#include "zvfilesystem.h"
#include "zvini.h"
#include "zvlinuxglobals.h"
#include "zvstring.h"
#include "zvxml.h"
#include "zvxmlparser.h"

// Reads INI text word by word and stores the value after each known keyword in an engine setting.
// Read loads the file with a closing zero, Parse_Buffer walks it, and Parse looks each word up in
// gGEINIKeywords and fetches the value through ReadValue. Both sides move the same mCursor, so a
// value that has been read is not taken for a keyword afterwards. A value that cannot be converted
// leaves its setting as it was. Each tag table must end with a null name, because MatchTag stops
// only there or at a match.
const INITagList gINIBooleanTags[] = {{"FALSE", 0}, {"TRUE", 1}, {nullptr, 0}};
const INITagList gINIOnOffTags[] = {{"OFF", 0}, {"ON", 1}, {nullptr, 0}};
const INITagList gINISwitchTags[] = {{"OFF", 0},     {"ON", 1},       {"FALSE", 0}, {"TRUE", 1},
                                     {"ENABLED", 0}, {"DISABLED", 1}, {nullptr, 0}};
// PixDepth is matched as a tag, not as a number, so only these four spellings are taken; 15 or
// 16bit leaves the depth unchanged.
const INITagList gINIDepthTags[] = {{"8", 8}, {"16", 16}, {"24", 24}, {"32", 32}, {nullptr, 0}};
const INITagList gINIAllocationTags[] = {{"DirectDraw", 2}, {"DIB", 3}, {nullptr, 0}};

namespace {

// "," and "=" part a keyword from its value as blanks do.
constexpr const char* kSeparators = ",=";

// These numbers only join a row of gGEINIKeywords to its case in Parse and do not appear in the
// INI text. A new keyword needs an entry here, a row there and a case.
enum Keyword : int32_t {
  KEY_CDPATH = 0,
  KEY_LOCALPATH = 1,
  KEY_LOADVRK = 2,
  KEY_USE_PLAYER_COLOR_RANGE = 3,
  KEY_PLAYER_COLOR_RANGE_START = 4,
  KEY_PLAYER_COLOR_RANGE_END = 5,
  KEY_SCROLL_SPEED_LOW = 6,
  KEY_SCROLL_SPEED_HIGH = 7,
  KEY_PIX_DEPTH = 8,
  KEY_PIX_WIDTH = 9,
  KEY_PIX_HEIGHT = 10,
  KEY_PIX_EXCLUSIVE = 11,
  KEY_PIX_ALLOC = 12,
  KEY_LIGHT_X = 13,
  KEY_LIGHT_Y = 14,
  KEY_LIGHT_Z = 15,
  KEY_CONTRAST = 16,
  KEY_AMBIENT = 17,
  KEY_SHOW_INTRO = 18,
  KEY_MAX_ZVLIBS = 19,
  KEY_EXTERNAL_LOGGING = 20,
  KEY_GPLPATH = 21,
  KEY_GPLS_PER_FRAME = 22,
  KEY_GPL_PSEUDORANDOM = 23,
  KEY_ODBC_PATH = 24,
  KEY_XML_PATH = 25,
  KEY_CONSTRUCT_BUFFER = 26,
  KEY_HEIGHT_THRESHOLD = 27,
  KEY_CD_AUDIO = 28,
  KEY_CD_VOLUME = 29,
  KEY_PATH_HORIZON = 30,
  KEY_REPATH_LENGTH = 31,
  KEY_COLLISION_DELAY = 32,
  KEY_EXPAND_COUNT = 33,
  KEY_ISO_CAMERA_ANGLE = 34,
  KEY_MAX_SLOPE = 35,
  KEY_PARABOLA_GRAVITY = 36,
  KEY_PARABOLA_ANGLE = 37,
  KEY_DEFERRED_SPRITE_LOADING = 38,
};

}  // namespace

// Names match as whole words whatever their case, and the first matching row wins, so the order of
// rows does not matter while the names differ.
const INITagList gGEINIKeywords[] = {
    {"CDPATH", KEY_CDPATH},
    {"LOCALPATH", KEY_LOCALPATH},
    {"LOADVRK", KEY_LOADVRK},
    {"UsePlayerColorPaletteRange", KEY_USE_PLAYER_COLOR_RANGE},
    {"PlayerColorPaletteRangeStart", KEY_PLAYER_COLOR_RANGE_START},
    {"PlayerColorPaletteRangeEnd", KEY_PLAYER_COLOR_RANGE_END},
    {"ScrollSpeedLow", KEY_SCROLL_SPEED_LOW},
    {"ScrollSpeedHigh", KEY_SCROLL_SPEED_HIGH},
    {"PixDepth", KEY_PIX_DEPTH},
    {"PixWidth", KEY_PIX_WIDTH},
    {"PixHeight", KEY_PIX_HEIGHT},
    {"PixExclusive", KEY_PIX_EXCLUSIVE},
    {"PixAlloc", KEY_PIX_ALLOC},
    {"LightX", KEY_LIGHT_X},
    {"LightY", KEY_LIGHT_Y},
    {"LightZ", KEY_LIGHT_Z},
    {"Contrast", KEY_CONTRAST},
    {"Ambient", KEY_AMBIENT},
    {"IsoCameraAngle", KEY_ISO_CAMERA_ANGLE},
    {"MaxSlope", KEY_MAX_SLOPE},
    {"ShowIntro", KEY_SHOW_INTRO},
    {"MaxZVLibs", KEY_MAX_ZVLIBS},
    {"ExternalLogging", KEY_EXTERNAL_LOGGING},
    {"GPLPATH", KEY_GPLPATH},
    {"GplsPerFrame", KEY_GPLS_PER_FRAME},
    {"GplPseudorandom", KEY_GPL_PSEUDORANDOM},
    {"OdbcPath", KEY_ODBC_PATH},
    {"XmlPath", KEY_XML_PATH},
    {"ConstructBuffer", KEY_CONSTRUCT_BUFFER},
    {"HeightThreshold", KEY_HEIGHT_THRESHOLD},
    {"CDAudio", KEY_CD_AUDIO},
    {"CDVolume", KEY_CD_VOLUME},
    {"PathHorizon", KEY_PATH_HORIZON},
    {"RepathLength", KEY_REPATH_LENGTH},
    {"CollisionDelay", KEY_COLLISION_DELAY},
    {"ExpandCount", KEY_EXPAND_COUNT},
    {"ParabolaGravity", KEY_PARABOLA_GRAVITY},
    {"ParabolaAngle", KEY_PARABOLA_ANGLE},
    {"DeferredSpriteLoading", KEY_DEFERRED_SPRITE_LOADING},
    {nullptr, 0},
};

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// The loop ends when either word ends; the last test then holds only if both ended together, so
// PixWidth does not match PixWidthX.
bool SameIgnoringCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    if (Upper(*a) != Upper(*b)) return false;
  }
  return *a == *b;
}

// A sign counts only with a digit behind it: -5 is a number, while a lone - or -x is not. Looking
// at word[1] is possible because word[0] is then not the closing zero.
bool BeginsLikeNumber(const char* word) {
  if (IsDigit(word[0])) return true;
  return (word[0] == '+' || word[0] == '-') && IsDigit(word[1]);
}

// Copies the word at pos into a buffer of kINIWordLength + 1 bytes and
// answers where the copy stopped. The scanner cuts silently to the buffer,
// so the copy goes into a buffer one character longer: a word that fills it
// was longer than allowed and is cut here, with a log line.
const char* CopyWord(const char* pos, char* word) {
  char wide[kINIWordLength + 2];
  const char* end = INICopyWordExSS(pos, wide, kSeparators);
  if (std::strlen(wide) > static_cast<size_t>(kINIWordLength)) {
    wide[kINIWordLength] = 0;
    WriteErrLog("GEINIFile: a word longer than %d characters was cut: \"%.32s...\"\r\n",
                static_cast<int>(kINIWordLength), wide);
  }
  // The text is now at most kINIWordLength characters long, so it fits the caller's buffer
  // together with its zero.
  std::memcpy(word, wide, std::strlen(wide) + 1);
  return end;
}

// A screen of width × height at 4 bytes a pixel must stay a signed 32-bit
// size: the play surfaces are allocated from these two settings.
bool ScreenSizeFits(int32_t width, int32_t height) {
  if (width < 1 || height < 1) return false;
  // Widened before multiplying, since the product can pass 32 bits: 640 × 480 × 4 is 1228800 and
  // fits, but 32768 × 16384 × 4 is 2147483648, one more than the limit.
  return static_cast<int64_t>(width) * height * 4 <= INT32_MAX;
}

// Width and height arrive as separate keywords, so each is checked against the other's present
// value. A new pair must therefore also fit halfway, with one side new and the other old: at the
// starting height of 480 the widest screen taken is 1118481.
void SetScreenWidth(int32_t width) {
  if (!ScreenSizeFits(width, gPlayHeight)) {
    WriteErrLog("GEINIFile: PixWidth %d refused with the height %d, the width stays %d\r\n",
                static_cast<int>(width), static_cast<int>(gPlayHeight), static_cast<int>(gPlayWidth));
    return;
  }
  gPlayWidth = width;
}

void SetScreenHeight(int32_t height) {
  if (!ScreenSizeFits(gPlayWidth, height)) {
    WriteErrLog("GEINIFile: PixHeight %d refused with the width %d, the height stays %d\r\n",
                static_cast<int>(height), static_cast<int>(gPlayWidth), static_cast<int>(gPlayHeight));
    return;
  }
  gPlayHeight = height;
}

// The count settings below size work per step: a count below 1 has no
// sense, and one that sizes a buffer per order has a top.
bool CountAccepted(const char* keyword, int32_t value, int32_t current, int32_t most = INT32_MAX) {
  if (value >= 1 && value <= most) return true;
  WriteErrLog("GEINIFile: %s %d refused, it stays %d\r\n", keyword, static_cast<int>(value),
              static_cast<int>(current));
  return false;
}

}  // namespace

// Answers the whole file followed by extra zero bytes, or null when extra is negative or the file
// cannot be opened, measured or read in full. A file of 100 bytes with extra 1 gives 101 bytes,
// the last one zero. The caller owns the buffer but is not told its size.
std::unique_ptr<char[]> GEINIFile::ReadFileToPtr(const ZVString& name, int32_t extra) {
  if (extra < 0) return nullptr;
  ZVFileSystem* fs = ZVFileSystem::Instance();
  const int32_t handle = fs->Open(name, 0);
  if (handle < 0) return nullptr;
  std::unique_ptr<char[]> data;
  const int32_t size = fs->Seek(handle, 0, kZVSeekEnd);
  // The sum is made in 64 bits so that a size near the 32-bit limit cannot wrap. The seek back to
  // the start is needed because measuring left the position at the end.
  if (size >= 0 && static_cast<int64_t>(size) + extra <= INT32_MAX && fs->Seek(handle, 0, 0) == 0) {
    // The empty parentheses zero the buffer, which is what makes the extra bytes zeros.
    data.reset(new char[static_cast<size_t>(size) + static_cast<size_t>(extra)]());
    int32_t total = 0;
    // One read may deliver less than asked for, so reading goes on until the measured size is
    // reached or a read brings nothing.
    while (total < size) {
      const int32_t got = fs->Read(handle, data.get() + total, size - total);
      if (got <= 0) break;
      total += got;
    }
    // A file that ended early is dropped whole, so callers do not parse half a text.
    if (total != size) data.reset();
  }
  fs->Close(handle);
  return data;
}

// Answers true even when the file could not be read; the settings then simply keep their present
// values.
bool GEINIFile::Read(const ZVString& name) {
  // One zero byte after the text ends it for the scanner.
  std::unique_ptr<char[]> text = ReadFileToPtr(name, 1);
  if (text) Parse_Buffer(text.get());
  return true;
}

// text must end with a zero and stay alive during the call, as mCursor points into it. In
// "PixWidth=800 PixHeight=600" the first word is PixWidth and the cursor steps to 800; Parse takes
// the 800 and leaves the cursor on PixHeight for the next round.
bool GEINIFile::Parse_Buffer(const char* text) {
  char word[kINIWordLength + 1];
  mCursor = text;
  while (mCursor && *mCursor) {
    mCursor = CopyWord(mCursor, word);
    // The cursor must stand on the value before Parse runs, because ReadValue copies the word it
    // finds there.
    mCursor = ININextWordSSL(mCursor, kSeparators);
    Parse(word);
  }
  mCursor = nullptr;
  return true;
}

// out is written only on a match, so a caller can keep its old value on false.
bool GEINIFile::MatchTag(const char* word, const INITagList* table, int32_t* out) {
  if (!word || !table) return false;
  for (const INITagList* tag = table; tag->name; ++tag) {
    if (SameIgnoringCase(word, tag->name)) {
      *out = tag->id;
      return true;
    }
  }
  return false;
}

// Reads an optional sign and the digits after it and ignores the rest, so 640x480 gives 640.
bool GEINIFile::MatchValue(const char* word, int32_t* out) {
  if (!word || !BeginsLikeNumber(word)) return false;
  // The leading decimal digits; a value beyond 32 bits stays at the limit.
  const bool negative = word[0] == '-';
  const char* p = IsDigit(word[0]) ? word : word + 1;
  int64_t magnitude = 0;
  // The negative limit is one larger, 2147483648, so that the lowest 32-bit value can be reached.
  // It is widened before the sign is turned, as its positive form does not fit in 32 bits.
  const int64_t limit = negative ? -static_cast<int64_t>(INT32_MIN) : INT32_MAX;
  for (; IsDigit(*p); ++p) {
    magnitude = magnitude * 10 + (*p - '0');
    // Cutting back after every digit keeps the next multiplication by ten far inside 64 bits,
    // however many digits follow: 99999999999 ends as 2147483647.
    if (magnitude > limit) magnitude = limit;
  }
  *out = static_cast<int32_t>(negative ? -magnitude : magnitude);
  return true;
}

// The look of the word decides, not a failed lookup: with gINIBooleanTags, TRUE gives 1 through
// the table and 2 gives 2 as a number.
bool GEINIFile::MatchTagOrValue(const char* word, const INITagList* table, int32_t* out) {
  if (word && BeginsLikeNumber(word)) return MatchValue(word, out);
  return MatchTag(word, table, out);
}

bool GEINIFile::MatchFloatValue(const char* word, float* out) {
  float value = 0.0f;
  // "nan" and "inf" read as floats but are no setting a light can take.
  if (!word || std::sscanf(word, "%f", &value) != 1 || !std::isfinite(value)) return false;
  *out = value;
  return true;
}

bool GEINIFile::MatchFixedValue(const char* word, zvFixed* out) {
  if (!word) return false;
  bool ok = false;
  const int32_t raw = Str2Fixed(ZVString(word), &ok);
  if (!ok) return false;
  out->v = raw;
  return true;
}

// Copies the word at the cursor and converts it as kind asks. The cursor moves to where the copy
// stopped even when the conversion fails, but only a successful read steps on to the next word;
// otherwise Parse_Buffer carries on from there.
bool GEINIFile::ReadValue(const char** cursor, const INITagList* table, INIValue* out, int32_t kind) {
  // At the end of the text no word follows: nothing is read.
  if (!*cursor) return false;
  char word[kINIWordLength + 1];
  *cursor = CopyWord(*cursor, word);
  bool read = false;
  switch (kind) {
    case INI_VALUE_INTEGER:
      read = MatchValue(word, &out->number);
      break;
    case INI_VALUE_TAG:
      read = MatchTag(word, table, &out->number);
      break;
    case INI_VALUE_TAG_OR_INTEGER:
      read = MatchTagOrValue(word, table, &out->number);
      break;
    case INI_VALUE_TEXT:
      // Copies the full size of the text field, which therefore must not be larger than word.
      std::memcpy(out->text, word, sizeof(out->text));
      read = true;
      break;
    case INI_VALUE_FLOAT:
      read = MatchFloatValue(word, &out->real);
      break;
    case INI_VALUE_FIXED:
      read = MatchFixedValue(word, &out->fixed);
      break;
    default:
      break;
  }
  if (read) *cursor = ININextWordSSL(*cursor, kSeparators);
  return read;
}

// Handles one word and answers 0 whether it was a keyword or not. For an unknown word the cursor
// stays put, so the word after it is tried as a keyword next.
int32_t GEINIFile::Parse(const char* word) {
  int32_t key = 0;
  if (!MatchTag(word, gGEINIKeywords, &key)) return 0;
  INIValue value;
  auto read = [&](int32_t kind, const INITagList* table = nullptr) {
    return ReadValue(&mCursor, table, &value, kind);
  };
  // A reference, so it shows what the latest read() stored; it has a meaning only after a read()
  // of a number or tag answered true.
  const int32_t& n = value.number;
  switch (key) {
    case KEY_CDPATH:
      if (read(INI_VALUE_TEXT)) SetCDDataPath(ZVString(value.text));
      break;
    case KEY_LOCALPATH:
      if (read(INI_VALUE_TEXT)) SetLocalDataPath(ZVString(value.text));
      break;
    case KEY_LOADVRK:
      // Only queued here. AddStaticVRKs opens the library later with the folders set by then, so a
      // CDPATH or LOCALPATH further down the text still counts.
      if (read(INI_VALUE_TEXT)) AddToVRKLoadList(value.text);
      break;
    case KEY_USE_PLAYER_COLOR_RANGE:
      if (read(INI_VALUE_TAG_OR_INTEGER, gINIBooleanTags)) GEPlayerColors::UsePlayerColors(n != 0);
      break;
    case KEY_PLAYER_COLOR_RANGE_START:
      if (read(INI_VALUE_INTEGER)) GEPlayerColors::Instance()->SetUnitRangeStart(n);
      break;
    case KEY_PLAYER_COLOR_RANGE_END:
      if (read(INI_VALUE_INTEGER)) GEPlayerColors::Instance()->SetUnitRangeEnd(n);
      break;
    case KEY_SCROLL_SPEED_LOW:
      if (read(INI_VALUE_INTEGER)) gScrollSpeedLow = n;
      break;
    case KEY_SCROLL_SPEED_HIGH:
      if (read(INI_VALUE_INTEGER)) gScrollSpeedHigh = n;
      break;
    case KEY_PIX_DEPTH:
      if (read(INI_VALUE_TAG, gINIDepthTags)) gPlayDepth = n;
      break;
    case KEY_PIX_WIDTH:
      if (read(INI_VALUE_INTEGER)) SetScreenWidth(n);
      break;
    case KEY_PIX_HEIGHT:
      if (read(INI_VALUE_INTEGER)) SetScreenHeight(n);
      break;
    case KEY_PIX_EXCLUSIVE:
      if (read(INI_VALUE_TAG_OR_INTEGER, gINIBooleanTags)) gPlayExclusive = n;
      break;
    case KEY_PIX_ALLOC:
      if (read(INI_VALUE_TAG, gINIAllocationTags)) gPlayOffAllocType = n;
      break;
    case KEY_LIGHT_X:
      if (read(INI_VALUE_FLOAT)) gPlayDefaultLighting.vector.x = value.real;
      break;
    case KEY_LIGHT_Y:
      if (read(INI_VALUE_FLOAT)) gPlayDefaultLighting.vector.y = value.real;
      break;
    case KEY_LIGHT_Z:
      if (read(INI_VALUE_FLOAT)) gPlayDefaultLighting.vector.z = value.real;
      break;
    case KEY_CONTRAST:
      if (read(INI_VALUE_FLOAT)) gPlayDefaultLighting.contrast = value.real;
      break;
    case KEY_AMBIENT:
      if (read(INI_VALUE_FLOAT)) gPlayDefaultLighting.ambient = value.real;
      break;
    case KEY_ISO_CAMERA_ANGLE:
      if (read(INI_VALUE_INTEGER)) gPlayDefaultIsoCameraAngle = n;
      break;
    case KEY_MAX_SLOPE:
      if (read(INI_VALUE_INTEGER)) gPlayDefaultMaxSlope = n;
      break;
    case KEY_SHOW_INTRO:
      if (read(INI_VALUE_INTEGER)) gPlayDisplayIntro = n;
      break;
    case KEY_MAX_ZVLIBS:
      // The read still moves the cursor past the number, which would otherwise be looked up as a
      // keyword.
      read(INI_VALUE_INTEGER);  // no longer a limit: the value is dropped
      break;
    case KEY_EXTERNAL_LOGGING:
      if (read(INI_VALUE_TAG_OR_INTEGER, gINIBooleanTags)) gPlayDebug_ExternalLogging = n;
      break;
    case KEY_GPLPATH:
      // Each GPLPATH adds one more folder, whereas a second CDPATH or LOCALPATH replaces the
      // first.
      if (read(INI_VALUE_TEXT)) SetGplPath(ZVString(value.text));
      break;
    case KEY_GPLS_PER_FRAME:
      if (read(INI_VALUE_INTEGER)) GplAI::Instance()->SetGplsPerExecutionFrame(n);
      break;
    case KEY_GPL_PSEUDORANDOM:
      if (read(INI_VALUE_INTEGER)) {
        // Changes this one bit and leaves the other state bits alone.
        if (n != 0) {
          GplAI::classState |= GplAI::AI_PSEUDORANDOM;
        } else {
          GplAI::classState &= ~static_cast<uint32_t>(GplAI::AI_PSEUDORANDOM);
        }
      }
      break;
    case KEY_XML_PATH:
      // Parsed on the spot into the shared tree, unlike LOADVRK, so the path must already be
      // usable when this keyword is met.
      if (read(INI_VALUE_TEXT)) ParseXmlFile(ZVString(value.text), GetXMLGameDataTreeRoot());
      break;
    case KEY_CD_AUDIO:
      if (read(INI_VALUE_TAG_OR_INTEGER, gINISwitchTags)) ZVCDAudio::Enable(n != 0);
      break;
    case KEY_CD_VOLUME:
      if (read(INI_VALUE_INTEGER)) ZVCDAudio::Instance()->SetVolume(n);
      break;
    case KEY_PATH_HORIZON:
      // Passed as given: the path finder holds the horizon to its own range.
      if (read(INI_VALUE_INTEGER)) GE_PathFinder::Instance()->SetPathHorizon(n);
      break;
    case KEY_REPATH_LENGTH:
      // The test runs only after a successful read, so a word that is no number is not logged as a
      // refused count.
      if (read(INI_VALUE_INTEGER) && CountAccepted("RepathLength", n, GE_PathFinder::Instance()->GetPathLength(),
                                                   GE_PathFinder::kMaxPathLength)) {
        GE_PathFinder::Instance()->SetPathLength(n);
      }
      break;
    case KEY_COLLISION_DELAY:
      if (read(INI_VALUE_INTEGER)) gCollisionDelay = n;
      break;
    case KEY_EXPAND_COUNT:
      if (read(INI_VALUE_INTEGER) && CountAccepted("ExpandCount", n, gExpandCount)) gExpandCount = n;
      break;
    case KEY_PARABOLA_GRAVITY:
      if (read(INI_VALUE_INTEGER)) gParabolaGravity = n;
      break;
    case KEY_PARABOLA_ANGLE:
      if (read(INI_VALUE_INTEGER)) gParabolaAngle = n;
      break;
    case KEY_DEFERRED_SPRITE_LOADING:
      if (read(INI_VALUE_INTEGER)) gbUseDeferredUnitSpriteLoading = n != 0;
      break;
    default:
      // "OdbcPath", "ConstructBuffer", "HeightThreshold": recognised, no
      // value read.
      break;
  }
  return 0;
}
