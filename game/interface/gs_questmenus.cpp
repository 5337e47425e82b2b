// The quest menus: the load menu, the introduction, the start menu, the
// segue that generates the quest's level, and the start menu's progress bar.

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dialogcontroller.h"
#include "dialogview.h"
#include "game_level.h"
#include "gamecontroller.h"
#include "ge_musicmanager.h"
#include "ge_soundmanager.h"
#include "glrandom.h"
#include "gplai.h"
#include "gs_cursor.h"
#include "gs_gameservices.h"
#include "gs_interfaceservices.h"
#include "gs_movie.h"
#include "gs_seamlog.h"
#include "gs_setupmenus.h"
#include "gs_stringformat.h"
#include "gsnetworkdata.h"
#include "messagemanager.h"
#include "questdata.h"
#include "rgsmissiontemplate.h"
#include "rgsrnd.h"
#include "urectlist.h"
#include "zvdialogdefs.h"
#include "zvdialogmanager.h"
#include "zvdialogscroll.h"
#include "zverror.h"
#include "zvevents.h"
#include "zvfourcc.h"

SimpleMenu* gsProgressStartMenu = nullptr;

namespace {

constexpr int32_t kQuestList = 9100;
constexpr int32_t kQuestListScroll = 9101;
constexpr int32_t kQuestRecord = 9004;
constexpr int32_t kLoadOk = 9000;
constexpr int32_t kLoadOther = 9001;
constexpr int32_t kLongDesc = 5002;
constexpr int32_t kShortDesc = 5003;
constexpr int32_t kQuestName = 8885;
constexpr int32_t kRoundPicture = 8720;
constexpr int32_t kPogPicture = 8730;
constexpr int32_t kMovieArea = 8886;
constexpr int32_t kGoOn = 5000;
constexpr int32_t kBack = 5001;
constexpr int32_t kOtherQuests = 5005;
constexpr int32_t kProgressBar = 5020;
constexpr int32_t kQuestMusicTrack = 6;
constexpr int32_t kNeverWonString = 136;
constexpr int32_t kBestTimeString = 137;
constexpr int32_t kDoublePress = 0x11;

const uint32_t kMainMenu = ZVMakeID("KQ29");
const uint32_t kStartMenu = ZVMakeID("KQ44");
const uint32_t kLoadMenu = ZVMakeID("KQd8");
const uint32_t kFirstQuest = ZVMakeID("VAMP");

// A quest the load menu lists: a downloadable one, or a quest read under
// its own id that is not a free-style template (asking the quest data
// about an unknown id files a default template under it, whose id is
// "NONE": no quest to list).
bool IsListedQuest(uint32_t id, const RGSMissionTemplate& quest) {
  if (quest.IsDownloadable()) return true;
  return id != QuestData::kNoQuest && quest.GetQuestID() == id && !quest.IsFreestyleTemplate();
}

// The intro menu's voice until the menu ends.
GE_Sound* sIntroVoice = nullptr;

// The record of the selected quest into 9004.
void ShowQuestRecord(ZVDialog* dialog, uint32_t quest) {
  DialogView* view = DialogView::FromDialog(dialog);
  if (view == nullptr) return;
  QuestData* quests = GetQuestData();
  const ZVString difficulty = quests->GetDifficultyName(quests->GetQuestDifficulty(quest));
  ZVString text;
  if (quests->GetQuestVictories(quest) == 0) {
    GS_FormatString(&text, GameController::Instance()->GetInGameString(kNeverWonString), {difficulty});
  } else {
    // A won quest without a recorded time shows 0 minutes.
    const int32_t best = std::max(quests->GetQuestBestTime(quest), 0);
    ZVString time;
    MainFrameController::GetPlaytimeString(static_cast<uint32_t>(best), time, 0);
    GS_FormatString(&text, GameController::Instance()->GetInGameString(kBestTimeString), {difficulty, time});
  }
  view->SetItemText(kQuestRecord, &text);
}

int32_t QuestListProc(ZVDialogItem* item, int32_t message, int32_t p1, uintptr_t p2) {
  ZVDialog* dialog = item->GetParentDialog();
  switch (message) {
    case DLGMSG_SELECT_SUBITEM:
      if (p1 != -1) {
        const int32_t answer = item->ProcessMessage(message, p1, p2);
        uint32_t quest = 0;
        item->ProcessMessage(DLGMSG_GET_SUBITEM_USERDATA, p1, reinterpret_cast<uintptr_t>(&quest));
        ShowQuestRecord(dialog, quest);
        return answer;
      }
      break;
    case DLGMSG_HIT:
      // The press comes with its details; a held press continues it.
      if (p2 != 0 && reinterpret_cast<const ZVDialogPressInfo*>(p2)->buttons == kDoublePress) {
        const int32_t answer = item->ProcessMessage(message, p1, p2);
        ZVDialogItem* ok = dialog != nullptr ? dialog->FindID(kLoadOk) : nullptr;
        if (ok != nullptr && ok->GetState() == 0) ok->SendMessage(DLGMSG_HIGHLIGHT, 1, 0);
        return answer;
      }
      break;
    case DLGMSG_RELEASE: {
      const int32_t answer = item->ProcessMessage(message, p1, p2);
      ZVDialogItem* ok = dialog != nullptr ? dialog->FindID(kLoadOk) : nullptr;
      if (ok != nullptr && ok->GetState() == 1) {
        dialog->SetReturnID(kLoadOk);
        ok->SendMessage(DLGMSG_HIGHLIGHT, 0, 0);
        dialog->PollingData().leaveNow = 1;
      }
      return answer;
    }
    default: break;
  }
  return item->ProcessMessage(message, p1, p2);
}

void SetTextAndScroll(SimpleMenu* menu, int32_t item, const ZVString& text, int32_t scroll) {
  if (menu->FindID(item) == nullptr) return;
  menu->SendItemMessage(item, DLGMSG_SET_TEXT_STRING, 0, reinterpret_cast<uintptr_t>(&text));
  menu->AttachScrollBar(scroll, item, true, false);
}

}  // namespace

void LoadQuestMenuInit(SimpleMenu* menu) {
  while (menu->SendItemMessage(kQuestList, DLGMSG_GET_SUBITEM_COUNT, 0, 0) != 0)
    menu->SendItemMessage(kQuestList, DLGMSG_REMOVE_SUBITEM, 0, 0);
  QuestData* quests = GetQuestData();
  // By name; the quest table's order otherwise.
  std::vector<std::pair<std::string, uint32_t>> entries;
  // Not only the downloadable quests: the game's own are all of the first
  // release, and this list is how a player reaches them.
  for (const auto& [id, quest] : quests->GetTemplates()) {
    if (!IsListedQuest(id, quest)) continue;
    const ZVString& name = quests->GetQuestName(id);
    std::vector<char> chars(static_cast<size_t>(name.length()) + 1, '\0');
    name.copyTo(chars.data(), static_cast<int32_t>(chars.size()));
    entries.emplace_back(chars.data(), id);
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [name, id] : entries) {
    const int32_t index = menu->InsertSubItem(kQuestList, -1, name.c_str());
    menu->SendItemMessage(kQuestList, DLGMSG_SET_SUBITEM_USERDATA, index, id);
  }
  menu->SendItemMessage(kQuestList, DLGMSG_SELECT_SUBITEM, 0, 0);
  menu->SendItemMessage(kQuestList, DLGMSG_VIEW_SUBITEM, 0, 0);
  menu->AttachScrollBar(kQuestListScroll, kQuestList, true, false);
}

uint32_t LoadQuest() {
  SimpleMenu menu(kLoadMenu);
  menu.SendItemMessage(kQuestList, DLGMSG_SET_USER_PROC, 0, reinterpret_cast<uintptr_t>(&QuestListProc));
  LoadQuestMenuInit(&menu);
  for (;;) {
    const int32_t result = menu.Run();
    if (result == kLoadOther) return ZVMakeID("KQ30");
    // A quit request leaves the menus.
    if (result == 0) return kMainMenu;
    if (result != kLoadOk) continue;
    const int32_t selected = menu.GetSubItemSelected(kQuestList, 0);
    if (selected < 0) continue;
    uint32_t quest = QuestData::kNoQuest;
    menu.SendItemMessage(kQuestList, DLGMSG_GET_SUBITEM_USERDATA, selected, reinterpret_cast<uintptr_t>(&quest));
    // A list entry without a quest is not a choice.
    if (quest == QuestData::kNoQuest) continue;
    GetQuestData()->SetCurrentQuest(quest);
    return kStartMenu;
  }
}

void SetupQuestDescriptionText(SimpleMenu* menu) {
  QuestData* quests = GetQuestData();
  const uint32_t current = QuestData::kCurrentQuest;
  RGSMissionText* text = quests->GetText(current);
  SetTextAndScroll(menu, kLongDesc, text->GetLongDesc(), kQuestListScroll);
  SetTextAndScroll(menu, kShortDesc, text->GetShortDesc(), 12);
  const ZVString name = quests->GetQuestName(current);
  menu->SendItemMessage(kQuestName, DLGMSG_SET_TEXT_STRING, 0, reinterpret_cast<uintptr_t>(&name));
  const int32_t pogIndex = quests->GetQuestPogIndex(current);
  menu->SendItemMessage(kRoundPicture, DLGMSG_SET_IMAGE_ID, 0, quests->GetQuestRoundID(current));
  menu->SendItemMessage(kRoundPicture, DLGMSG_SET_IMAGE_PART, pogIndex, 0);
  menu->SendItemMessage(kPogPicture, DLGMSG_SET_IMAGE_ID, 0, quests->GetQuestPogID(current));
  menu->SendItemMessage(kPogPicture, DLGMSG_SET_IMAGE_PART, pogIndex, 0);
}

uint32_t KQEpicQuestIntroMenu() {
  auto menu = std::make_unique<SimpleMenu>(ZVMakeID("KQc9"));
  SetupQuestDescriptionText(menu.get());
  GE_MusicManager::Instance()->Play(kQuestMusicTrack, false);
  QuestData* quests = GetQuestData();
  sIntroVoice = GE_SoundManager::Instance()->PlayLocal(quests->GetIntroVoiceID(QuestData::kCurrentQuest), 0, true,
                                                       nullptr);
  ZVLRect area{0, 0, 0, 0};
  menu->GetItemGlobalRect(kMovieArea, &area);
  GS_InitMovie(quests->GetMovieID(QuestData::kCurrentQuest), 1, true, area.left, area.top, true);
  GS_PollMovie(nullptr);
  uint32_t next = 0;
  while (next == 0) {
    const int32_t result = menu->RunNoBlocking();
    GS_PollMovie(nullptr);
    if (result == kGoOn) next = kStartMenu;
    if (result == kBack || ZVQuitRequested()) next = kMainMenu;
  }
  GS_Movie_Close(nullptr);
  // Opening the movie marked its area dirty.
  ZVDialogManager::Instance()->GetUpdateRectList()->SetCount(gDrawPage, 0);
  if (sIntroVoice != nullptr) {
    sIntroVoice->Stop();
    delete sIntroVoice;
    sIntroVoice = nullptr;
    GE_SoundManager::Instance()->StopAll();
  }
  return next;
}

uint32_t KQEpicQuestStartMenu() {
  SimpleMenu menu(kStartMenu);
  GE_MusicManager::Instance()->Play(kQuestMusicTrack, false);
  // The quest the load menu chose, or the one just played when a quest is
  // restarted; the first quest otherwise (the main menu forgets the quest).
  QuestData* quests = GetQuestData();
  const uint32_t current = quests->GetCurrentQuest();
  const auto& templates = quests->GetTemplates();
  const auto chosen = templates.find(current);
  if (chosen == templates.end() || !IsListedQuest(current, chosen->second)) quests->SetCurrentQuest(kFirstQuest);
  SetupQuestDescriptionText(&menu);
  // Each quest started gets a game seed of its own, from the time of day:
  // its map and its play are drawn from it.
  GSNetworkData::Instance()->SetRandomSeed(static_cast<uint32_t>(_RSeed()));
  const int32_t result = menu.Run();
  if (result == kOtherQuests) return kLoadMenu;
  if (result == kGoOn) {
    gsProgressStartMenu = &menu;
    KQQuestSegueMenu();
  }
  gsProgressStartMenu = nullptr;
  return kMainMenu;
}

GS_Level* GS_GenerateQuestLevel(RGSMissionTemplate& quest, uint32_t seed) {
  // Both streams the generator draws from start from the game seed: the
  // charts and the filling draw from RGSRnd, the texture variation at the
  // end from the core library's shared stream. Either left as it stood
  // would make another map from the same seed.
  RGSRnd().Seed(seed);
  GLRnd().Seed(seed);
  return quest.GenerateRandomMap();
}

uint32_t KQQuestSegueMenu() {
  GS_Cursor* cursor = GS_Cursor::Instance();
  if (cursor != nullptr) cursor->SetWait();
  GplAI::Instance()->ResetGameState();
  GS_FlushDataCache();
  RGSMissionTemplate* quest = GetQuestData()->GetTemplate(QuestData::kCurrentQuest);
  // The map comes from the game seed, as the play after it does: the shared
  // streams' state here would otherwise be the clock's at their first use,
  // and the same game seed would make another map in every run.
  if (GS_Level* level = GS_GenerateQuestLevel(*quest, GSNetworkData::Instance()->GetRandomSeed())) {
    // The run-time data owns the level from here.
    quest->SetLevel(nullptr);
    GSNetworkData::Instance()->SetPlayMode(1);
    if (gpMessageManagerInstance != nullptr) gpMessageManagerInstance->SetMode(1);
    GameController::Instance()->ChangeLevel(level, GameController::CHANGE_LEVEL_0);
  }
  if (cursor != nullptr) cursor->SetArrow();
  gsProgressStartMenu = nullptr;
  return kMainMenu;
}

void UpdateProgressBar(int32_t total, int32_t value) {
  // The map generator's tests follow its stages here.
  GS_LogSeamCall("UpdateProgressBar " + std::to_string(value) + "/" + std::to_string(total));
  if (gsProgressStartMenu == nullptr) return;
  ZV_CHECK(total >= 1);
  SMScrollBarInfo info;
  info.mask = SMScrollBarInfo::kPosition | SMScrollBarInfo::kMinimum | SMScrollBarInfo::kMaximum |
              SMScrollBarInfo::kPage;
  info.position = std::clamp(value, 0, total);
  info.minimum = 0;
  info.maximum = total;
  info.page = 1;
  gsProgressStartMenu->SendItemMessage(kProgressBar, DLGMSG_SET_SCROLL_INFO, 0, reinterpret_cast<uintptr_t>(&info));
  ZVDialogManager::Instance()->Update();
  gsProgressStartMenu->SendItemMessage(kProgressBar, DLGMSG_INVALIDATE, 0, 0);
}
