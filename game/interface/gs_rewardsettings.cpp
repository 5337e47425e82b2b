// The reward settings: what the next reward flags offer and the step the
// reward panels move them by, read from the script constants.

#include "gpldispatcherhandle.h"
#include "gs_interfaceservices.h"
#include "zverror.h"
#include "zvstring.h"

int32_t gAttackReward = 0;
int32_t gExploreReward = 0;
int32_t sgDefaultReward = 100;
int32_t gRewardDelta = 1;

void SetRewardFlagCost() {
  const int32_t initial = GplExpressionHandle(ZVString("#RewardInitial")).GetIntegerResult();
  gAttackReward = initial;
  gExploreReward = initial;
  sgDefaultReward = initial;
  const int32_t delta = GplExpressionHandle(ZVString("#RewardDelta")).GetIntegerResult();
  // The step divides the treasury: a step below 1 would stop the panels.
  if (delta < 1) WriteErrLog("#RewardDelta %d is below 1; the reward step is 1\r\n", static_cast<int>(delta));
  gRewardDelta = delta < 1 ? 1 : delta;
}
