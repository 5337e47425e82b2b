// The quest list's text side: the quest text files, names, end texts,
// main-menu messages, media ids, old quest numbers and classification.

#include <climits>
#include <cstdint>

#include "gamecontroller.h"
#include "questdata.h"
#include "rgsmissiontemplate.h"
#include "rgsstoredfiles.h"
#include "zverror.h"
#include "zvfilesystem.h"
#include "zvfourcc.h"
#include "zvidstr.h"
#include "zvmempool.h"
#include "zvstrtbl.h"
#include "zvstring.h"
#include "zvtoken.h"

namespace {

// Must equal the id in row 0 of kOldQuests in questdata.cpp. Otherwise the short name and the old
// number would belong to different quests, and records from old files would go to the wrong one.
constexpr uint32_t kQuestTextOldQuest0 = ZVMakeID("VAMP");

// Two letters and the old quest number as two characters: "0" and '0' + n
// below 10, so a quest without one (-1) gets "0" and "/".
uint32_t QuestTextMediaID(char a, char b, int32_t number) {
  // 12 gives the characters '1' and '2'. Only the last two digits are kept, so 112 would give the
  // same id as 12.
  if (number > 9) {
    return ZVMakeID(a, b, static_cast<char>('0' + (number / 10) % 10), static_cast<char>('0' + number % 10));
  }
  return ZVMakeID(a, b, '0', static_cast<char>('0' + number));
}

}  // namespace

// ---- quest text files --------------------------------------------------------------------

namespace {

// ReadMissionFile, also handing out the file's size.
bool QuestTextReadFile(const ZVString& name, char** buffer, int32_t* size) {
  *buffer = nullptr;
  *size = 0;
  ZVFileSystem* fs = ZVFileSystem::Instance();
  const int32_t handle = fs->Open(name, 0);
  if (handle == -1) {
    WriteErrLog("Unable to open: %s", name._trueDataPtr());
    return false;
  }
  const int32_t length = fs->Size(handle);
  // The appended zero byte must still fit the parser's count.
  char* data =
      length >= 0 && length < INT32_MAX ? static_cast<char*>(AllocMPPtr(static_cast<size_t>(length) + 1)) : nullptr;
  // Also reached when the size is negative or INT32_MAX, as no allocation is tried then. The file
  // must be closed on this path as well.
  if (data == nullptr) {
    fs->Close(handle);
    WriteErrLog("Error allocating %lu for %s", static_cast<unsigned long>(length < 0 ? 0 : length),
                name._trueDataPtr());
    return false;
  }
  // An empty file skips the read and succeeds, giving a buffer with just the zero byte and a size
  // of 0. The caller still has to free it.
  const int32_t got = length > 0 ? fs->Read(handle, data, length) : 0;
  fs->Close(handle);
  if (got != length) {
    WriteErrLog("Error reading: %s", name._trueDataPtr());
    // The caller's pointer is still null at this point, so after a failure there is nothing for
    // the caller to free.
    DeallocMPPtr(data);
    return false;
  }
  // The byte lies just past the content, in the extra byte allocated above, and is not included in
  // the size handed out.
  data[length] = 0;
  *buffer = data;
  *size = length;
  return true;
}

}  // namespace

// On success the caller owns the buffer and releases it with DeallocMPPtr(). On failure the
// pointer is null.
bool QuestData::ReadMissionFile(const ZVString& name, char** buffer) {
  int32_t size = 0;
  return QuestTextReadFile(name, buffer, &size);
}

// Both brackets are delimiters, so for Name[Value] the first read takes Name, which is dropped,
// and the second takes Value, which is returned.
ZVString QuestData::ReadMissionComponent(ZVToken* token) {
  static const ZVString brackets("[]");
  // The text in front of the field, then the value. Line ends and quotes
  // belong to the value.
  token->Read(&brackets, nullptr, false, false, false, false, true);
  token->Read(&brackets, nullptr, false, false, false, false, true);
  return token->GetStr();
}

// Fields are told apart by position alone, because the text in front of each bracket is discarded.
// The file must therefore give name, short and long description in this order; a missing field
// would shift all that follow.
void QuestData::ReadMissionText(ZVToken* token, RGSMissionText* text) {
  text->SetName(ReadMissionComponent(token));
  text->SetShortDesc(ReadMissionComponent(token));
  text->SetLongDesc(ReadMissionComponent(token));
}

void QuestData::ParseQuestText(const char* buffer, int32_t length) {
  // A length of 0 would make the tokenizer look for a terminating zero.
  if (buffer == nullptr || length <= 0) return;
  ZVToken token(buffer, length);
  // One object serves all entries. ReadMissionText() sets all three fields anew each time, and the
  // map receives a copy.
  RGSMissionText text;
  while (!token.IsEOF() && token.GetError() == 0) {
    ReadMissionText(&token, &text);
    // Entries without a usable id are skipped, so that no text is ever stored under kNoQuest.
    if (text.GetID() == kNoQuest) continue;
    // A later entry with the same id replaces the earlier one, within a file and across files.
    mTexts[text.GetID()] = text;
  }
}

int32_t QuestData::FillQuestText(const ZVString& folder) {
  int32_t found = 0;
  RGSForEachFolderFile("*.qdd", folder, [&](const ZVString& native) {
    // Counted before the file is read, so the result includes files that fail to load, unlike the
    // count of FillQuestList().
    ++found;
    char* buffer = nullptr;
    int32_t size = 0;
    if (!QuestTextReadFile(native, &buffer, &size)) {
      // The other files still load.
      WriteErrLog("RGSMissionText::FillText, Unable to open %s\r\n", native._trueDataPtr());
      return;
    }
    ParseQuestText(buffer, size);
    // QuestTextReadFile() handed over the buffer, and the tokenizer inside ParseQuestText() works
    // on it, so it is freed only after parsing.
    DeallocMPPtr(buffer);
  });
  return found;
}

// Never null: unknown ids share one static empty text. It must not be modified through the
// returned pointer, as every later unknown id would show the change.
RGSMissionText* QuestData::GetText(uint32_t id) {
  static RGSMissionText none;
  auto it = mTexts.find(ResolveQuestID(id));
  return it == mTexts.end() ? &none : &it->second;
}

// ---- names and messages ------------------------------------------------------------------

void QuestData::LoadQuestNameTable() {
  // Loads once and keeps the table. If loading gave null, the next call tries again.
  if (mQuestNameTable == nullptr) mQuestNameTable = LoadZVStrTbl(nullptr, ZVMakeID("QUES"));
}

void QuestData::UnloadQuestNameTable() {
  if (mQuestNameTable != nullptr) UnloadZVStrTbl(mQuestNameTable);
  // The reset makes the next GetQuestName() load the table again instead of using a released one.
  mQuestNameTable = nullptr;
}

// The reference is to a static string that the next call overwrites, so a caller needing two names
// at once must copy the first. Since the name is copied out of the table, it stays valid after
// UnloadQuestNameTable().
const ZVString& QuestData::GetQuestName(uint32_t id) {
  static ZVString name;
  id = ResolveQuestID(id);
  LoadQuestNameTable();
  const ZVString* found = mQuestNameTable != nullptr ? mQuestNameTable->FindID(id) : nullptr;
  if (found != nullptr) name = *found;
  else name = "Zudoruri Zorizor";
  return name;
}

// A downloadable quest is named by the text of its id. Another quest uses its old short name if it
// has an old number: VAMP has number 0 and gives mOldShortNames[0]. Anything else is free-style.
// As in GetQuestName(), the next call overwrites the result.
const ZVString& QuestData::GetShortName(uint32_t id) {
  static ZVString name;
  id = ResolveQuestID(id);
  char text[16];
  if (GetTemplate(id)->IsDownloadable()) {
    name = ZVIDToStr(id, text);
  } else if (IsQuest(id)) {
    const int32_t number = ConvertToOldQuestNum(id);
    if (number >= 0 && number < kOldQuestCount) name = mOldShortNames[number];
    else name = ZVIDToStr(id, text);  // no old quest number: the id's text
  } else {
    name = "Freestyle";
  }
  return name;
}

// Null if the table cannot be loaded or has no text for the id, so callers must check. The pointer
// leads into the table itself and is not a copy.
const ZVString* QuestData::GetEndString(uint32_t id) {
  id = ResolveQuestID(id);
  if (mEndTextTable == nullptr) mEndTextTable = LoadZVStrTbl(nullptr, ZVMakeID("QEND"));
  return mEndTextTable != nullptr ? mEndTextTable->FindID(id) : nullptr;
}

bool QuestData::GetQuestMessage(ZVString& message) {
  message = "";
  if (mQuestMessageShown) return false;
  // Set before a message is chosen, so a call that finds none also uses up the one chance until
  // ClearQuestData() resets the flag.
  mQuestMessageShown = true;
  int32_t index = 0;
  switch (GetTotalVictories()) {
    case 0: index = 143; break;
    case 1: index = 144; break;
    case 2: index = 145; break;
    case 3:
      if (!mThreeVictoryMessageShown) {
        // Set before saving, so that the file already contains it and the message for three
        // victories does not return in a later session.
        mThreeVictoryMessageShown = true;
        UpdateQuestData();
        index = 146;
      }
      break;
    default: break;
  }
  // Reached with 0 for more than three victories, and for exactly three once that message has been
  // shown.
  if (index == 0) return false;
  message = GameController::Instance()->GetInGameString(index);
  return true;
}

// ---- identifiers of media ----------------------------------------------------------------

uint32_t QuestData::GetIntroVoiceID(uint32_t id) {
  // The id is resolved first because ConvertToOldQuestNum() compares it as it stands. VAMP gives
  // EQ00; quests without an old number give EQ0/.
  return QuestTextMediaID('E', 'Q', ConvertToOldQuestNum(ResolveQuestID(id)));
}

uint32_t QuestData::GetVictoryVoiceID(uint32_t id) {
  return QuestTextMediaID('E', 'D', ConvertToOldQuestNum(ResolveQuestID(id)));
}

uint32_t QuestData::GetMovieID(uint32_t id) {
  return QuestTextMediaID('Q', 'M', ConvertToOldQuestNum(ResolveQuestID(id)));
}

uint32_t QuestData::GetQuestPogID(uint32_t id) {
  // GetTemplate() is used here and in the next two methods, so asking about an unknown id does not
  // add it to mTemplates.
  return GetTemplate(ResolveQuestID(id))->IsDownloadable() ? ZVMakeID("DX00") : ZVMakeID("INTD");
}

uint32_t QuestData::GetQuestRoundID(uint32_t id) {
  return GetTemplate(ResolveQuestID(id))->IsDownloadable() ? ZVMakeID("DXR0") : ZVMakeID("INTP");
}

uint32_t QuestData::GetQuestSegueID(uint32_t id) {
  return GetTemplate(ResolveQuestID(id))->IsDownloadable() ? ZVMakeID("DXS0") : ZVMakeID("INTM");
}

int32_t QuestData::GetQuestPogIndex(uint32_t id) {
  id = ResolveQuestID(id);
  // Tested before IsQuest(), which would add a default template for any of these ids that is not
  // listed.
  if (id == ZVMakeID("XQD1") || id == ZVMakeID("XQD2") || id == ZVMakeID("XQD3")) return 1000;
  if (!IsQuest(id)) return 1036;
  const int32_t number = ConvertToOldQuestNum(id);
  // Old quest 0 gives 1000 + 0 = 1000, the same value as for quests without an old number. Only
  // free-style ids get 1036.
  return number >= 0 ? 1000 + number : 1000;
}

// ---- classification ----------------------------------------------------------------------

bool QuestData::IsQuest(uint32_t id) {
  // An unknown id gets a default template, which is not free-style.
  return !mTemplates[ResolveQuestID(id)].IsFreestyleTemplate();
}

// An unknown id is not original, and it is not added to mTemplates.
bool QuestData::IsOriginal(uint32_t id) {
  auto it = mTemplates.find(ResolveQuestID(id));
  return it != mTemplates.end() && !it->second.IsFreestyleTemplate() &&
         it->second.GetRelease() == RGSMissionTemplate::kFirstRelease;
}

bool QuestData::IsQuestID(uint32_t id) {
  id = ResolveQuestID(id);
  // All bits of the mask must be set, and others may be: 0x7551 passes, 0x5550 does not. Such an
  // id counts as a quest even without a template. Any other unknown id gives false here, whereas
  // IsQuest() gives true.
  if ((id & 0x5551u) == 0x5551u) return true;
  auto it = mTemplates.find(id);
  return it != mTemplates.end() && !it->second.IsFreestyleTemplate();
}

// Passing kCurrentQuest as the release asks for the release of the current quest. The map is
// sorted by id, so if several free-style templates share the release, the lowest id is returned.
uint32_t QuestData::GetFreestyleByRelease(uint32_t release) {
  if (release == kCurrentQuest) release = GetTemplate(mCurrentQuest)->GetRelease();
  for (const auto& [id, mission] : mTemplates) {
    if (mission.IsFreestyleTemplate() && mission.GetRelease() == release) return id;
  }
  return kNoQuest;
}

// ---- old quest numbers -------------------------------------------------------------------

uint32_t QuestData::ConvertFromOldQuestNum(int32_t number) {
  return number == 0 ? kQuestTextOldQuest0 : kNoQuest;
}

// The counterpart of ConvertFromOldQuestNum(), with -1 for no old number. Callers that use the
// result as an index must test for it, as GetShortName() does.
int32_t QuestData::ConvertToOldQuestNum(uint32_t id) { return id == kQuestTextOldQuest0 ? 0 : -1; }

int32_t QuestData::ConvertToOldQuestNumFromIDC(uint32_t) { return -1; }

// ---- listings for editing ----------------------------------------------------------------

namespace {

// The predicate decides which templates are listed. Lines come in ascending order of quest id,
// which the lines themselves do not show, and the list is empty if nothing matches.
template <typename Matches>
RWTValOrderedVector<ZVString> QuestTextListTemplates(const std::map<uint32_t, RGSMissionTemplate>& templates,
                                                     Matches matches) {
  RWTValOrderedVector<ZVString> lines;
  for (const auto& entry : templates) {
    if (!matches(entry.second)) continue;
    ZVString line("Mission Template: ");
    line.append(entry.second.GetName());
    lines.append(line);
  }
  return lines;
}

}  // namespace

// Names the templates that refer to this force pattern. The next method does the same for region
// patterns, and both search only the templates loaded so far.
RWTValOrderedVector<ZVString> QuestData::GetDepForcePatterns(uint32_t patternId) {
  return QuestTextListTemplates(mTemplates,
                                [patternId](const RGSMissionTemplate& m) { return m.GetForcePatternID() == patternId; });
}

RWTValOrderedVector<ZVString> QuestData::GetDepRegionPatterns(uint32_t patternId) {
  return QuestTextListTemplates(
      mTemplates, [patternId](const RGSMissionTemplate& m) { return m.GetRegionPatternID() == patternId; });
}
