/*
 * Keeps a player's resources, name and list of force numbers, and streams them with the list last,
 * behind its count.
 */
#include "rgsplayer.h"

#include "bstream.h"
#include "rgsstoredcount.h"

RGSPlayer::RGSPlayer() : mInUse(false), mGold(0), mCrystals(0), mName("none") {}

RGSPlayer::~RGSPlayer() = default;

// Positions count from 0, and one out of range falls back to the first force: with forces {7, 3},
// position 1 gives 3 and position 5 gives 7. An empty list gives 0.
int32_t RGSPlayer::GetForceByIndex(int32_t position) const {
  if (mForces.isEmpty()) return 0;
  if (position < 1 || position >= GetNumberOfForces()) return mForces.first();
  return mForces[static_cast<size_t>(position)];
}

void RGSPlayer::DeleteForce(int32_t index) {
  // Numbers above the deleted one then move down, so with index 3 a stored 5 becomes 4.
  mForces.remove(index);
  for (int32_t& force : mForces)
    if (force > index) --force;
}

void RGSPlayer::RemoveForceByIndex(int32_t index) { mForces.removeAll(index); }

obstream& operator<<(obstream& out, const RGSPlayer& player) {
  player.mName.serialize(out);
  out.WriteLONG(player.mInUse ? 1 : 0);
  out.WriteLONG(player.mGold);
  out.WriteLONG(player.mCrystals);
  out.WriteLONG(player.GetNumberOfForces());
  for (int32_t force : player.mForces) out.WriteLONG(force);
  return out;
}

ibstream& operator>>(ibstream& in, RGSPlayer& player) {
  player.mName.unserialize(in);
  int32_t inUse = player.mInUse ? 1 : 0;
  in.ReadLONG(&inUse);
  player.mInUse = inUse == 1;
  in.ReadLONG(&player.mGold);
  in.ReadLONG(&player.mCrystals);
  player.ClearForces();
  int32_t count = 0;
  // The count is checked against the stream at 4 bytes a force before the loop trusts it; a
  // refused count leaves the list cleared.
  if (in.ReadLONG(&count) != 0 || !RGSCountFits(in, count, 4, "Mission player forces")) return in;
  for (int32_t i = 0; i < count; ++i) {
    int32_t force = 0;
    if (in.ReadLONG(&force) != 0) break;
    player.mForces.append(force);
  }
  return in;
}
