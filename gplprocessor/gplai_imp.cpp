#include "gplai_imp.h"

#include "gpltypecache.h"

namespace {

GplAI::Implementation* gImplementation = nullptr;

}  // namespace

GplAI::Implementation::Implementation() : mTypeCache(new GplTypeCache) {}

GplAI::Implementation::~Implementation() { delete mTypeCache; }

GplAI::Implementation* GetGplAI_Imp() {
  if (gImplementation == nullptr) gImplementation = new GplAI::Implementation;
  return gImplementation;
}

void DeleteGplAI_Imp() {
  delete gImplementation;
  gImplementation = nullptr;
}
