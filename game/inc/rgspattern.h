#pragma once
// The part every generator pattern shares: its kind code, the identifier
// it is kept under in its keyed set, a name and description and two flags.
// Concrete patterns (distribution, layout) own their nodes and answer
// IsEmpty. Values: sets, templates and charts each hold their own copy.
//
// No stored form keeps the description: each pattern reader sets it equal
// to the name it has just read. The pattern type is not stored either.
// Game logic thread only.

#include <cstdint>

#include "zvstring.h"

class RGSPattern {
 public:
  // Pattern type 1 marks a palace pattern (the template finds the players'
  // palaces by it); 0 to 10 are valid.
  static constexpr int32_t kMaxPatternType = 10;

  RGSPattern();
  RGSPattern(const RGSPattern&) = default;
  RGSPattern& operator=(const RGSPattern&) = default;
  virtual ~RGSPattern();

  uint32_t GetID() const { return mID; }
  bool SetID(uint32_t id);
  const ZVString& GetName() const { return mName; }
  bool SetName(const ZVString& name);
  const ZVString& GetDesc() const { return mDesc; }
  bool SetDesc(const ZVString& desc);
  bool GetFreeSetup() const { return mFreeSetup; }
  bool SetFreeSetup(bool on);
  bool GetMultiPlayer() const { return mMultiPlayer; }
  bool SetMultiPlayer(bool on);
  int32_t GetPatternType() const { return mPatternType; }
  // Refuses anything outside 0..10 (compared unsigned, so negative values
  // too) and then keeps the old type.
  bool SetPatternType(int32_t type);

  // "\nPattern= <id> name: <name> desc: <desc> " to the error log; concrete
  // patterns add their line.
  virtual void LogIt();
  virtual bool IsEmpty() const = 0;

 protected:
  int32_t mPatternType;
  bool mFreeSetup;
  bool mMultiPlayer;  // stored and copied; no generation step reads it
  uint32_t mID;
  ZVString mName;
  ZVString mDesc;
};
