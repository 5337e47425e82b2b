#include "morgue.h"

#include "bstream.h"

namespace {

// One hero's stored form. The registration's level, an identifier in its
// writer and a LONG in its reader, is the same four bytes as the morgue's.
int32_t WriteHero(obstream& out, const DeadHero& hero) {
  hero.name.serialize(out);
  out.WriteZVID(hero.type);
  out.WriteLONG(hero.level);
  return out.GetError();
}

// False at a stream error; the hero is then incomplete.
bool ReadHero(ibstream& in, DeadHero* hero) {
  hero->name.unserialize(in);
  in.ReadZVID(&hero->type);
  in.ReadLONG(&hero->level);
  return in.GetError() == 0;
}

// A count the stream cannot give counts as none.
int32_t ReadCount(ibstream& in) {
  int32_t count = 0;
  return in.ReadLONG(&count) == 0 ? count : 0;
}

// Appends up to count heroes, stopping at the first stream error. Nothing
// is reserved from the count: each hero takes at least nine bytes, so a
// broken count ends at the end of the data.
void ReadHeroes(ibstream& in, int32_t count, DeadHeroList* heroes) {
  for (int32_t i = 0; i < count && in.GetError() == 0; ++i) {
    DeadHero hero;
    if (!ReadHero(in, &hero)) break;
    heroes->append(hero);
  }
}

}  // namespace

// ---- Morgue

Morgue::~Morgue() { ClearAll(); }

void Morgue::AddHero(const ZVString& name, uint32_t type, int32_t level) { mBodies.append(DeadHero(name, type, level)); }

void Morgue::ClearAll() { mBodies.clear(); }

int32_t Morgue::Serialize(obstream& out) const {
  out.WriteLONG(static_cast<int32_t>(mBodies.entries()));
  for (const DeadHero& hero : mBodies)
    if (WriteHero(out, hero) != 0) break;
  return out.GetError();
}

int32_t Morgue::Unserialize2(ibstream& in) {
  ClearAll();
  ReadHeroes(in, ReadCount(in), &mBodies);
  return in.GetError();
}

// ---- GravesRegistration

GravesRegistration::~GravesRegistration() { ClearAll(); }

int32_t GravesRegistration::TransferList(const DeadHeroList& heroes) {
  mGraves.append(heroes);
  return GetCount() - 1;
}

const DeadHeroList& GravesRegistration::GetSomeDeadGuys(int32_t index) const {
  static const DeadHeroList kNone;
  if (index < 0 || index >= GetCount()) return kNone;
  return mGraves[static_cast<size_t>(index)];
}

void GravesRegistration::ClearAll() { mGraves.clear(); }

int32_t GravesRegistration::Serialize(obstream& out) const {
  out.WriteLONG(GetCount());
  for (const DeadHeroList& grave : mGraves) {
    out.WriteLONG(static_cast<int32_t>(grave.entries()));
    for (const DeadHero& hero : grave)
      if (WriteHero(out, hero) != 0) return out.GetError();
  }
  return out.GetError();
}

int32_t GravesRegistration::Unserialize2(ibstream& in) {
  ClearAll();
  const int32_t count = ReadCount(in);
  // Each graveyard takes at least its four-byte hero count.
  for (int32_t i = 0; i < count && in.GetError() == 0; ++i) {
    const int32_t heroes = ReadCount(in);
    if (in.GetError() != 0) break;
    DeadHeroList grave;
    ReadHeroes(in, heroes, &grave);
    if (in.GetError() != 0) break;
    mGraves.append(grave);
  }
  return in.GetError();
}
