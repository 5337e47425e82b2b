#pragma once
// The quest items of a level: which unit holds which item. Empty for now.
// Game thread only.

class QuestItemInventory {
 public:
  QuestItemInventory() = default;
  virtual ~QuestItemInventory() = default;
};
