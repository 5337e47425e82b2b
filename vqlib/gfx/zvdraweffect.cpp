// Draw effects: the sprite's defaults for the fields a caller leaves open.
#include "zvdraweffect.h"

#include <algorithm>

#include "zverror.h"
#include "zvsprite.h"

ZVDrawEffect::ZVDrawEffect(const ZVPixSprite* sprite, const ZVDrawEffect* base, int32_t k) {
  if (base) {
    *this = *base;
  } else {
    kind = k;
  }
  if (kind != -1 && kind != 255) return;
  if (!sprite) debugfail(__LINE__, "zvdraweffect");
  kind = sprite->GetDefaultEffectKind();
  const int32_t v = sprite->GetDefaultEffectValue();
  if (kind == 5) {
    if (v != 0) parameter = std::min(v - 1, 8);
  } else if (kind == 8) {
    // Flag values 1 to 20 give levels -9 to +10; the 5-bit field reaches
    // 31, and a palette has no translucency table above +10.
    parameter = v != 0 ? std::min(v - 10, 10) : 0;
  }
}
