// GE_ClassCast must answer as dynamic_cast does for every class, also after
// the answer is kept, and land on the base's own address when that base is
// not the first one.
#include <gtest/gtest.h>

#include "ge_classcast.h"

namespace {

struct Root {
  virtual ~Root() = default;
  int root = 0;
};
struct Iso : Root {
  int iso = 1;
};
struct Game : Iso {};
struct Other : Root {};
struct Extra {
  virtual ~Extra() = default;
  int extra = 2;
};
// Iso is its second base: a cast from Iso moves the pointer.
struct Mixed : Extra, Iso {};

TEST(GEClassCast, AnswersAsDynamicCastBeforeAndAfterTheAnswerIsKept) {
  Root root;
  Iso iso;
  Game game;
  Other other;
  Mixed mixed;
  Root* const objects[] = {&root, &iso, &game, &other, static_cast<Iso*>(&mixed), nullptr};
  for (int pass = 0; pass < 3; ++pass)
    for (Root* p : objects) {
      SCOPED_TRACE(pass);
      EXPECT_EQ(GE_ClassCast<Iso>(p), dynamic_cast<Iso*>(p));
      EXPECT_EQ(GE_ClassCast<Game>(p), dynamic_cast<Game*>(p));
    }
  // Down from the second base: the kept answer must move the pointer too.
  Iso* const isos[] = {&iso, &game, &mixed};
  for (int pass = 0; pass < 3; ++pass)
    for (Iso* p : isos) EXPECT_EQ(GE_ClassCast<Mixed>(p), dynamic_cast<Mixed*>(p));
  EXPECT_EQ(GE_ClassCast<Mixed>(static_cast<Iso*>(&mixed)), &mixed);
}

}  // namespace
