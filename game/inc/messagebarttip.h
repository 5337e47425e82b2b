#pragma once
// Tooltips during a game: instead of floating boxes, the tooltips of dialog
// items and of units under the mouse show in the main frame's message bar
// (item 2004 of gMainFrameDialogView). The dialog view manager registers
// MessageBarTTipProc for every view, each game view registers
// GameViewMessageBarTTipProc (gs_interfaceservices.h). The tooltip dialog
// belongs to the tooltip manager. Game thread only.

#include <cstdint>

class ZVDialog;
class ZVOffport;
class ZVString;
struct ZVTTipProcEntry;

// The message bar's item in the main frame.
constexpr int32_t kMessageBarItem = 2004;

// The identifier of the unit whose tooltip the bar shows, 0 when none. An
// identifier, not a pointer: a new unit made at a freed unit's address must
// not count as the unit shown.
extern uint32_t sgLastTTipUnit;

// Null for a null text. Otherwise makes the tooltip dialog at (x, y) in the
// offport, width wide, and makes it the tooltip manager's current one: a
// text that fits one line sits 3 pixels higher than a wrapped one.
ZVDialog* CreateMessageBarTTip(const ZVString* text, int32_t x, int32_t y, ZVOffport* offport, int32_t style,
                               int32_t width);

// The tooltip procedure of every dialog view: the entry's pointer-sized
// word holds the view (a DialogView).
int32_t MessageBarTTipProc(ZVTTipProcEntry* entry, int32_t x, int32_t y, int32_t message, intptr_t val1,
                           intptr_t val2, intptr_t val3);
