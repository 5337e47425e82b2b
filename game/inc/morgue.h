#pragma once
// Dead heroes and where they rest.
// - DeadHero: one remembered hero (name, level at death, unit type), copied
//   by value.
// - Morgue: a player's dead heroes that no graveyard holds yet, in the
//   order they died. A member of the game player.
// - GravesRegistration: the level's graveyard lists. A list's position is
//   its graveyard's index (ATTRIB_GravesIndex of the graveyard building);
//   lists are only appended or all removed together, so indices never
//   change, and the stored form keeps the order so they survive a reload.
//
// Stored forms (little-endian, no version word; pieces of larger records):
//   morgue:        LONG count, then per hero: name (ZVString form),
//                  type (identifier), level (LONG)
//   registration:  LONG graveyard count, then per graveyard LONG hero
//                  count and the heroes as above, the level written as an
//                  identifier (the same four bytes)
// The readers empty the object first and stop at the first stream error,
// returning it; a hero or graveyard cut short is not added. A count is
// never trusted for memory: entries are appended as they are read, so a
// broken count costs at most the bytes the stream holds.
//
// Game logic thread only.

#include <cstdint>

#include "rw/tvordvec.h"
#include "zvstring.h"

class ibstream;
class obstream;

struct DeadHero {
  DeadHero() = default;
  DeadHero(const ZVString& heroName, uint32_t heroType, int32_t heroLevel)
      : name(heroName), level(heroLevel), type(heroType) {}

  ZVString name;
  int32_t level = 0;  // ATTRIB_ExperienceLevel when it died
  uint32_t type = 0;  // its unit type
};

using DeadHeroList = RWTValOrderedVector<DeadHero>;

class Morgue {
 public:
  Morgue() = default;
  virtual ~Morgue();

  void AddHero(const ZVString& name, uint32_t type, int32_t level);
  DeadHeroList& GetBodys() { return mBodies; }
  void ClearAll();

  int32_t Serialize(obstream& out) const;
  int32_t Unserialize2(ibstream& in);

 private:
  DeadHeroList mBodies;
};

class GravesRegistration {
 public:
  GravesRegistration() = default;
  virtual ~GravesRegistration();

  // Appends a copy as a new graveyard list; answers its index.
  int32_t TransferList(const DeadHeroList& heroes);
  // The graveyard list of that index. The index comes from a building
  // attribute that scripts may set, so one outside the lists answers an
  // empty list.
  const DeadHeroList& GetSomeDeadGuys(int32_t index) const;
  int32_t GetCount() const { return static_cast<int32_t>(mGraves.entries()); }
  void ClearAll();

  int32_t Serialize(obstream& out) const;
  int32_t Unserialize2(ibstream& in);

 private:
  RWTValOrderedVector<DeadHeroList> mGraves;
};
