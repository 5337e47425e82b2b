#include "gsnetworkdata.h"

#include "zvclock.h"

namespace {
GSNetworkData* sInstance = nullptr;
}

GSNetworkData::GSNetworkData() : mRandomSeed(ZVMilliTick()) {}

GSNetworkData* GSNetworkData::Instance() {
  if (!sInstance) sInstance = new GSNetworkData();
  return sInstance;
}

void GSNetworkData::DeleteInstance() {
  delete sInstance;
  sInstance = nullptr;
}
