#pragma once
// The resource services the engine's image tests run on: 16-bit pixels,
// the blitters, the resource manager with the common translators and the
// "FONT" one, memory offports and textures. Close gives the manager back
// and restores what Open changed.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "font_writer.h"
#include "tile_writer.h"
#include "zvapp.h"
#include "zvblitter.h"
#include "zvfont.h"
#include "zvfourcc.h"
#include "zvimagebuilder.h"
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
  static std::string SM09Bytes() {
    ZVTestFontLayout font = ZVTestPatternFontLayout(4, 7, 2);
    font.name = "SM09";
    return ZVTestFontBytes(font);
  }
  static void AddSM09(ZVLibBuilder* lib) { lib->AddEntry(ZVMakeID("FONT"), 9, "SM09", SM09Bytes()); }

 private:
  ZVOffportManager::TYPES mSavedType = ZVOffportManager::TYPE_MEMORY;
  ZVOffportManager::TYPES mSavedTexture = ZVOffportManager::TYPE_MEMORY;
  int32_t mFormat = 0, mDepth = 0;
};

// A library a test composes: images by identifier (each builder made on
// first use) and any other entries, written into the current folder and
// opened by Open.
class EngineTestLibrary {
 public:
  ZVImageBuilder& Image(uint32_t id) {
    std::unique_ptr<ZVImageBuilder>& b = mImages[id];
    if (!b) b = std::make_unique<ZVImageBuilder>();
    return *b;
  }
  void Add(uint32_t type, uint32_t id, std::string bytes, const char* name = "entry") {
    mEntries.push_back({type, id, name, std::move(bytes)});
  }
  // A w x h solid 16-bit sprite of a colour of its own, hot spot (hotX, hotY).
  void Tile(uint32_t id, int16_t w, int16_t h, int16_t hotX = 0, int16_t hotY = 0) {
    ZVTestTileFields fields = ZVTestSolid565(w, h, static_cast<uint16_t>(id * 2654435761u >> 16 | 1));
    fields.hotSpotX = hotX;
    fields.hotSpotY = hotY;
    Add(ZVMakeID("TILE"), id, ZVTestTileBytes(fields));
  }
  // The label font "SM09" (FONT 9).
  void AddSM09() {
    Add(ZVMakeID("FONT"), 9, EngineResourceEnv::SM09Bytes(), "SM09");
  }
  // Null when the library cannot be written or opened.
  ZVLibHeader* Open(const char* file) const {
    ZVLibBuilder lib;
    for (auto& [id, b] : mImages) lib.AddEntry(ZVMakeID("IMAG"), id, "image", b->ToBytes());
    for (const Entry& e : mEntries) lib.AddEntry(e.type, e.id, e.name, e.bytes);
    if (lib.WriteFile(file) != 0) return nullptr;
    return ZVLibManager::Instance()->AddLibrary(file);
  }

 private:
  struct Entry {
    uint32_t type;
    uint32_t id;
    const char* name;
    std::string bytes;
  };
  std::map<uint32_t, std::unique_ptr<ZVImageBuilder>> mImages;
  std::vector<Entry> mEntries;
};
