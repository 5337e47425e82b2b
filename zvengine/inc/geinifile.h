#pragma once
// GEINIFile: the engine's reader of the INI text, the keyword-value words
// that configure the program (a text resource and the "-inifile" file). It
// splits the text into words, recognises the engine's keywords and stores
// each value into the engine setting it names; words that are no keyword,
// and values not of their keyword's kind, are passed over and the settings
// keep what they held.
//
// Words are separated by blanks, line ends, "," and "="; double quotes
// group blanks into one word; a backslash right before a line end continues
// the word on the next line. A word holds at most kINIWordLength
// characters: a longer one is cut there, with a log line.
//
// The game's reader derives from it and overrides Parse: it tries its own
// keywords first and hands every other word to GEINIFile::Parse. Its own
// keywords read their values with ReadValue and the value tables below.
//
// The reader owns nothing but its cursor into the text being parsed, which
// belongs to the caller. The settings are process-wide: start-up and the
// game thread only.

#include <cstdint>
#include <memory>

#include "zvfixedlp.h"

class ZVString;

// One entry of a keyword or value table; a table is an array of them ended
// by an entry whose name is null.
struct INITagList {
  const char* name;
  int32_t id;
};

// The value tables ("ENABLED" 0 and "DISABLED" 1 in the switch table are
// the system's own, kept as they stand).
extern const INITagList gINIBooleanTags[];     // "FALSE" 0, "TRUE" 1
extern const INITagList gINIOnOffTags[];       // "OFF" 0, "ON" 1
extern const INITagList gINISwitchTags[];      // both above, "ENABLED" 0, "DISABLED" 1
extern const INITagList gINIDepthTags[];       // "8", "16", "24", "32"
extern const INITagList gINIAllocationTags[];  // "DirectDraw" 2, "DIB" 3

// The engine's keywords, as GEINIFile::Parse matches them (ignoring case).
// Open so that tools checking an INI text know every word the game reads.
extern const INITagList gGEINIKeywords[];

// Longest word a keyword or value may be; the word buffers add the zero.
constexpr int32_t kINIWordLength = 255;

// What ReadValue reads; each kind fills its own field of INIValue.
enum INIValueKind : int32_t {
  INI_VALUE_INTEGER = 0,         // number
  INI_VALUE_TAG = 1,             // number: the identifier of a table name
  INI_VALUE_TAG_OR_INTEGER = 2,  // number
  INI_VALUE_TEXT = 3,            // text
  INI_VALUE_FLOAT = 4,           // real
  INI_VALUE_FIXED = 5,           // fixed (16.16)
};

struct INIValue {
  int32_t number = 0;
  float real = 0.0f;
  zvFixed fixed{0};
  char text[kINIWordLength + 1] = {};
};

class GEINIFile {
 public:
  GEINIFile() = default;
  virtual ~GEINIFile() = default;
  GEINIFile(const GEINIFile&) = delete;
  GEINIFile& operator=(const GEINIFile&) = delete;

  // Reads the whole file (home, data and current folder, in that order)
  // and parses it. A file that cannot be opened or read changes nothing.
  // Always true.
  virtual bool Read(const ZVString& name);
  // The file's bytes followed by `extra` zero bytes; null when the file
  // cannot be opened or read in full.
  static std::unique_ptr<char[]> ReadFileToPtr(const ZVString& name, int32_t extra);

  // Parses a zero-ended text word by word, handing each word to Parse.
  // Always true.
  bool Parse_Buffer(const char* text);
  // Given a keyword: reads its value from the cursor and stores it in the
  // keyword's setting; a word that is no engine keyword is ignored.
  // Always 0.
  virtual int32_t Parse(const char* word);

  // The first name of the table equal to the word, ignoring case: its
  // identifier through *out.
  static bool MatchTag(const char* word, const INITagList* table, int32_t* out);
  // A word beginning with a digit, or a sign and a digit: its leading
  // decimal value, held to the 32-bit range.
  static bool MatchValue(const char* word, int32_t* out);
  static bool MatchTagOrValue(const char* word, const INITagList* table, int32_t* out);
  // A word that is no finite number ("%f") leaves *out and answers false.
  static bool MatchFloatValue(const char* word, float* out);
  // A word with a character outside sign, digits and point leaves *out and
  // answers false, with the converter's log line.
  static bool MatchFixedValue(const char* word, zvFixed* out);

  // Copies the next word from *cursor and converts it by kind (with table
  // for the tag kinds). True: the value is in its field of *out and the
  // cursor stands at the start of the following word. False: the cursor
  // stands right after the word, so parsing goes on from there.
  static bool ReadValue(const char** cursor, const INITagList* table, INIValue* out, int32_t kind);

 protected:
  // Where parsing stands in the text given to Parse_Buffer; null at its end.
  const char* mCursor = nullptr;
};
