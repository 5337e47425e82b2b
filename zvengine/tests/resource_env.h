#pragma once
// The resource services the engine's image tests run on: 16-bit pixels,
// the blitters, the resource manager with the common translators and the
// "FONT" one, memory offports and textures. Close gives the manager back
// and restores what Open changed.

#include <cstdint>

#include "font_writer.h"
#include "zvapp.h"
#include "zvblitter.h"
#include "zvfont.h"
#include "zvfourcc.h"
#include "zvlib.h"
#include "zvlibmanager.h"
#include "zvoffportmanager.h"

class EngineResourceEnv {
 public:
  void Open() {
    mFormat = glUsePixFormat, mDepth = glUsePixDepth;
    mSavedType = ZVOffportManager::GetAllocationType();
    mSavedTexture = ZVOffportManager::GetTextureType();
    glUsePixFormat = 3, glUsePixDepth = 16;
    ZVBlitter_Init(0, 0);
    ZVLibManager_InitCommonProcessing();
    ZVLibManager::Instance()->RegisterTranslator(ZVMakeID("FONT"), ZVFontPixelmap::DataTranslator);
    ZVOffportManager::SetAllocationType(ZVOffportManager::TYPE_MEMORY);
    ZVOffportManager::SetTextureType(ZVOffportManager::TYPE_MEMORY);
  }
  void Close() {
    ZVLibManager::SetInstance(nullptr);
    ZVOffportManager::Release();
    ZVOffportManager::SetAllocationType(mSavedType);
    ZVOffportManager::SetTextureType(mSavedTexture);
    ZVBlitter_Shutdown();
    glUsePixFormat = mFormat, glUsePixDepth = mDepth;
  }
  // The label font the engine draws numbers and debug text with.
  static void AddSM09(ZVLibBuilder* lib) {
    ZVTestFontLayout font = ZVTestPatternFontLayout(4, 7, 2);
    font.name = "SM09";
    lib->AddEntry(ZVMakeID("FONT"), 9, "SM09", ZVTestFontBytes(font));
  }

 private:
  ZVOffportManager::TYPES mSavedType = ZVOffportManager::TYPE_MEMORY;
  ZVOffportManager::TYPES mSavedTexture = ZVOffportManager::TYPE_MEMORY;
  int32_t mFormat = 0, mDepth = 0;
};
