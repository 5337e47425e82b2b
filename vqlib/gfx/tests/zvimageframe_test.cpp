// Image sub-records and set data: frame grids and their editing,
// attachments, animations, point arrays, subset and set editing, mapping of
// subset indices.

#include <gtest/gtest.h>

#include <istream>
#include <sstream>
#include <string>
#include <vector>

#include "bstream.h"
#include "zvimage.h"
#include "zvimagebuilder.h"
#include "zvimageframe.h"
#include "zvimageset.h"

namespace {

// Little-endian bytes written with the project's stream writer.
class Bytes {
 public:
  Bytes& L(int32_t v) {
    mOut.WriteLONG(v);
    return *this;
  }
  Bytes& S(int16_t v) {
    mOut.WriteSHORT(v);
    return *this;
  }
  std::string str() const { return mText.str(); }

 private:
  std::ostringstream mText;
  obstream mOut{mText};
};

// Reads through an ibstream over the bytes.
template <class Fn>
auto ReadFrom(const std::string& bytes, Fn fn) {
  ZVMemReadBuf buffer(bytes.data(), bytes.size());
  std::istream is(&buffer);
  ibstream in(is);
  return fn(in);
}

// Frame cells named by letter: 'P' is sprite 'P' at (1, 2) and so on; '.'
// is an empty cell.
ZVImageFrame Cell(char c) {
  if (c == '.') return ZVImageFrame();
  return ZVImageFrame(ZVMakeImageFrameID(static_cast<uint32_t>(c)), static_cast<int16_t>(c - 'O'),
                      static_cast<int16_t>(2 * (c - 'O')));
}
char Name(const ZVImageFrame* f) {
  if (!f) return '?';
  return f->IsEmpty() ? '.' : static_cast<char>(ZVImageFrameResID(f->frameID));
}

// A grid of F columns from rows of letters, grown as a subset grows it:
// columns first (the first one makes row 0), then rows at the bottom.
void Fill(ZVImageFrameArray& a, const std::vector<std::string>& rows) {
  const int32_t F = static_cast<int32_t>(rows[0].size());
  const int32_t S = static_cast<int32_t>(rows.size());
  for (int32_t f = 0; f < F; ++f) ASSERT_TRUE(a.InsertFrame(f, f, f == 0 ? 0 : 1));
  for (int32_t s = 1; s < S; ++s) ASSERT_TRUE(a.InsertSubFrame(0, -1, F, s));
  for (int32_t s = 0; s < S; ++s)
    for (int32_t f = 0; f < F; ++f) *a.GetCell(f, s, F) = Cell(rows[static_cast<size_t>(s)][static_cast<size_t>(f)]);
}
std::vector<std::string> Rows(const ZVImageFrameArray& a, int32_t F, int32_t S) {
  std::vector<std::string> rows;
  for (int32_t s = 0; s < S; ++s) {
    std::string row;
    for (int32_t f = 0; f < F; ++f) row += Name(a.GetCell(f, s, F));
    rows.push_back(row);
  }
  return rows;
}

// A subset's first grid, column by column.
std::string Column(const ZVImageFrameList& list, int32_t frame) {
  std::string col;
  for (int32_t r = 0; r < list.GetSubFrameCount(); ++r) col += Name(list.GetFrame(frame, r));
  return col;
}

}  // namespace

// ---- frame grids --------------------------------------------------------------------------

TEST(ZVImageFrameArray, ReadOrderAndTheSameBytesBack) {
  // F = 3, S = 2: cells (0,0), (1,0), (2,0), (0,1), (1,1), (2,1) in the file.
  Bytes b;
  b.L(0x55AA);  // layer value
  for (int32_t i = 0; i < 6; ++i) b.S(static_cast<int16_t>(10 + i)).S(static_cast<int16_t>(-i)).L(100 + i);
  const std::string stored = b.str();
  ZVImageFrameArray a;
  ASSERT_TRUE(ReadFrom(stored, [&](ibstream& in) { return a._Unserialize_Ver2(in, 3, 2); }));
  EXPECT_EQ(a.GetLayerValue(), 0x55AAu);
  const int32_t order[][2] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}};
  for (int32_t i = 0; i < 6; ++i) {
    const ZVImageFrame* c = a.GetCell(order[i][0], order[i][1], 3);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->frameID, static_cast<uint32_t>(100 + i));
    EXPECT_EQ(c->x, 10 + i);
    EXPECT_EQ(c->y, -i);
  }
  std::ostringstream text;
  obstream out(text);
  ASSERT_TRUE(a.Serialize(out, 3, 2));
  EXPECT_EQ(text.str(), stored);

  // A grid the stream cannot hold allocates nothing; a short one fails.
  ZVImageFrameArray big, shortOne;
  EXPECT_FALSE(ReadFrom(stored, [&](ibstream& in) { return big._Unserialize_Ver1(in, 30000, 30000); }));
  EXPECT_EQ(big.GetCellCount(), 0);
  EXPECT_FALSE(ReadFrom(stored.substr(0, 20), [&](ibstream& in) { return shortOne._Unserialize_Ver2(in, 3, 2); }));
}

TEST(ZVImageFrameArray, Editing) {
  {  // ClearSubFrame (1, 1) with F 2, S 3 on column P, Q, R.
    ZVImageFrameArray a;
    Fill(a, {"AP", "BQ", "CR"});
    ASSERT_TRUE(a.ClearSubFrame(1, 1, 2, 3));
    EXPECT_EQ(Rows(a, 2, 3), (std::vector<std::string>{"AP", "BR", "C."}));
    EXPECT_EQ(a.GetCell(1, 2, 2)->x, Cell('R').x);  // the emptied cell keeps R's offsets
    EXPECT_EQ(a.GetCell(1, 2, 2)->frameID, kZVImageFrameEmpty);
  }
  {  // InsertSubFrame (0, -1) with F 2, S 2 appends an empty row.
    ZVImageFrameArray a;
    Fill(a, {"AP", "BQ"});
    ASSERT_TRUE(a.InsertSubFrame(0, -1, 2, 2));
    EXPECT_EQ(Rows(a, 2, 3), (std::vector<std::string>{"AP", "BQ", ".."}));
    // Inside a column only that column moves down.
    ASSERT_TRUE(a.InsertSubFrame(1, 0, 2, 3));
    EXPECT_EQ(Rows(a, 2, 4), (std::vector<std::string>{"A.", "BP", ".Q", ".."}));
    EXPECT_FALSE(a.InsertSubFrame(2, 0, 2, 4));  // no such column
  }
  {  // Columns in and out.
    ZVImageFrameArray a;
    Fill(a, {"AB", "CD"});
    ASSERT_TRUE(a.InsertFrame(1, 2, 2));
    EXPECT_EQ(Rows(a, 3, 2), (std::vector<std::string>{"A.B", "C.D"}));
    ASSERT_TRUE(a.RemoveFrame(0, 3, 2));
    EXPECT_EQ(Rows(a, 2, 2), (std::vector<std::string>{".B", ".D"}));
    ASSERT_TRUE(a.RemoveSubFrame(7, 2, 2));  // beyond the last: the last row
    EXPECT_EQ(Rows(a, 2, 1), (std::vector<std::string>{".B"}));
  }
  {  // RemoveFrame with F = 1 leaves no cells.
    ZVImageFrameArray a;
    Fill(a, {"A", "B"});
    ASSERT_TRUE(a.RemoveFrame(0, 1, 2));
    EXPECT_EQ(a.GetCellCount(), 0);
  }
  {  // First empty sub-frame: S on a full column, 0 for 0x40000000 whatever the offsets.
    ZVImageFrameArray a;
    Fill(a, {"AB", "C.", "D."});
    EXPECT_EQ(a.GetFirstEmptySubFrame(0, 2, 3), 3);
    EXPECT_EQ(a.GetFirstEmptySubFrame(1, 2, 3), 1);
    *a.GetCell(0, 0, 2) = ZVImageFrame(kZVImageFrameEmpty, 7, 9);
    EXPECT_EQ(a.GetFirstEmptySubFrame(0, 2, 3), 0);
    EXPECT_EQ(a.GetFirstEmptySubFrame(0, 2, 0), 0);
  }
  {  // A caller's F and S that do not match the cells change nothing.
    ZVImageFrameArray a;
    Fill(a, {"AB"});
    EXPECT_FALSE(a.InsertFrame(0, 5, 5));
    EXPECT_FALSE(a.ClearSubFrame(0, 0, 1, 1));
    EXPECT_EQ(Rows(a, 2, 1), (std::vector<std::string>{"AB"}));
  }
}

// Freeing a cell inside a column that has an empty cell moves the cells
// between the two toward the empty one; no filled cell is lost.
TEST(ZVImageFrameArray, ShiftSubFrameUsesTheEmptyCell) {
  const struct {
    const char* column;
    int32_t at;
    const char* after;
  } cases[] = {
      {"PQ.", 0, ".PQ"}, {"PQ.", 1, "P.Q"}, {"PQ.", 2, "PQ."}, {".PQ", 2, "PQ."},
      {".PQ", 1, "P.Q"}, {"P.Q", 2, "PQ."}, {"P.Q", 0, ".PQ"}, {"P.Q", 9, "P.Q"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.column) + " at " + std::to_string(c.at));
    ZVImageFrameArray a;
    Fill(a, {{c.column[0]}, {c.column[1]}, {c.column[2]}});
    ASSERT_TRUE(a.ShiftSubFrame(0, c.at, 1, 3));
    const std::vector<std::string> rows = Rows(a, 1, 3);
    EXPECT_EQ(rows[0] + rows[1] + rows[2], c.after);
  }
  ZVImageFrameArray full;
  Fill(full, {"P", "Q"});
  EXPECT_FALSE(full.ShiftSubFrame(0, 0, 1, 2));  // no room: nothing moves
  EXPECT_EQ(Rows(full, 1, 2), (std::vector<std::string>{"P", "Q"}));
}

// ---- attachments and animations -----------------------------------------------------------

TEST(ZVImageAttachmentArray, LinkIDsAreTheRecordPlaces) {
  Bytes b;
  b.L(3);
  const uint32_t links[] = {0x07000011u, 0x07ABCDEFu, 0xC8000022u};
  for (int32_t i = 0; i < 3; ++i)
    b.L(static_cast<int32_t>(links[i])).L(50 + i).L(1).L(2).L(3).L(0x200 + i).L(0x300).L(-4);
  ZVImageAttachmentArray a;
  ASSERT_TRUE(ReadFrom(b.str(), [&](ibstream& in) { return a.Unserialize_Ver1(in); }));
  ASSERT_EQ(a.GetCount(), 3);
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(a.Get(i)->GetLinkID(), static_cast<uint32_t>(i));
    EXPECT_EQ(a.Get(i)->GetFlags(), links[i] & 0xFFFFFFu);
  }
  // File order x, y, further, image, set, facing.
  EXPECT_EQ(a.Get(1)->userID, 51u);
  EXPECT_EQ(a.Get(1)->x, 1);
  EXPECT_EQ(a.Get(1)->y, 2);
  EXPECT_EQ(a.Get(1)->further, 3);
  EXPECT_EQ(a.Get(1)->imageID, 0x201u);
  EXPECT_EQ(a.Get(1)->setID, 0x300u);
  EXPECT_EQ(a.Get(1)->facing, -4);
  EXPECT_EQ(a.FindLinkID(1), a.Get(1));
  EXPECT_EQ(a.FindLinkID(256), nullptr);
  EXPECT_EQ(a.FindUserID(52), a.Get(2));

  // Written back as they stand, then read as places again.
  std::ostringstream text;
  obstream out(text);
  ASSERT_TRUE(a.Serialize(out));
  ZVImageAttachmentArray back;
  ASSERT_TRUE(ReadFrom(text.str(), [&](ibstream& in) { return back.Unserialize_Ver1(in); }));
  EXPECT_EQ(back.Get(2)->linkAndFlags, 0x02000022u);

  // Count 0 leaves no records.
  ASSERT_TRUE(ReadFrom(Bytes().L(0).str(), [&](ibstream& in) { return back.Unserialize_Ver1(in); }));
  EXPECT_EQ(back.GetCount(), 0);
}

TEST(ZVImageAttachmentArray, BadCountsAreRefused) {
  const std::string record(32, '\1');
  const struct {
    int32_t count;
    int32_t records;
  } cases[] = {{-1, 1}, {3, 2}, {0x7FFFFFFF, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    Bytes b;
    b.L(c.count);
    std::string bytes = b.str();
    for (int32_t i = 0; i < c.records; ++i) bytes += record;
    ZVImageAttachmentArray a;
    a.Append(ZVImageAttachment());
    int32_t error = 0;
    EXPECT_FALSE(ReadFrom(bytes, [&](ibstream& in) {
      const bool ok = a.Unserialize_Ver1(in);
      error = in.GetError();
      return ok;
    }));
    EXPECT_NE(error, 0);        // the read stops the reader behind it
    EXPECT_EQ(a.GetCount(), 1);  // nothing changed
  }
}

TEST(ZVImageAttachmentArray, EditingKeepsOrder) {
  ZVImageAttachmentArray a;
  for (uint32_t id : {1u, 2u, 3u}) {
    ZVImageAttachment r;
    r.userID = id;
    a.Append(r);
  }
  ZVImageAttachment r;
  r.userID = 9;
  a.Insert(1, r);
  a.Insert(-5, r);  // appends
  a.Remove(0);
  a.Remove(17);  // nothing
  std::vector<uint32_t> ids;
  for (int32_t i = 0; i < a.GetCount(); ++i) ids.push_back(a.Get(i)->userID);
  EXPECT_EQ(ids, (std::vector<uint32_t>{9, 2, 3, 9}));
  ZVImageAttachment word;
  word.SetFlags(0xFFFFFFFF);
  word.SetLinkID(0x1AB);
  EXPECT_EQ(word.linkAndFlags, 0xABFFFFFFu);
}

TEST(ZVImageAnimation, RecordsAndNull) {
  const ZVImageAnimation none(static_cast<const ZVImageAnimation*>(nullptr));
  EXPECT_TRUE(none.IsZero());
  const ZVImageAnimation a(2, 1, 120, -4, 5);
  std::ostringstream text;
  obstream out(text);
  ASSERT_TRUE(a.Serialize(out));
  EXPECT_EQ(text.str(), Bytes().L(2).L(1).L(120).L(-4).L(5).str());
  ZVImageAnimation back(&none);
  ASSERT_TRUE(ReadFrom(text.str(), [&](ibstream& in) { return back.Unserialize_Ver1(in); }));
  EXPECT_EQ(back.delay, 120);
  EXPECT_EQ(back.fourth, -4);
  EXPECT_FALSE(ReadFrom(text.str().substr(0, 19), [&](ibstream& in) { return back.Unserialize_Ver1(in); }));
  EXPECT_EQ(back.fifth, 5);  // unchanged by the short read
}

// ---- point arrays -------------------------------------------------------------------------

TEST(ZVImagePointArray, BoundsAndInsideTest) {
  ZVImagePointArray two;
  two.Append({3, 4});
  two.Append({-1, 10});
  ZVLRect r;
  two.GetBounds(&r);
  EXPECT_EQ(r.left, -1);
  EXPECT_EQ(r.top, 4);
  EXPECT_EQ(r.right, 3);
  EXPECT_EQ(r.bottom, 10);
  // Fewer than 3 points: nothing is inside (a stop in older code).
  EXPECT_FALSE(two.PtInPoly({1, 7}));
  ZVImagePointArray().GetBounds(&r);
  EXPECT_EQ(r.right, 0);

  ZVImagePointArray square;
  for (ZVImagePoint p : {ZVImagePoint{0, 0}, ZVImagePoint{10, 0}, ZVImagePoint{10, 10}, ZVImagePoint{0, 10}})
    square.Append(p);
  ZVImagePointArray triangle;  // coordinates whose products pass 32 bits
  for (ZVImagePoint p : {ZVImagePoint{-2000000000, -2000000000}, ZVImagePoint{2000000000, -2000000000},
                         ZVImagePoint{0, 2000000000}})
    triangle.Append(p);
  const struct {
    const ZVImagePointArray* poly;
    ZVImagePoint p;
    bool inside;
  } cases[] = {
      {&square, {5, 5}, true},       {&square, {15, 5}, false},  {&square, {-1, 5}, false},
      {&square, {5, 11}, false},     {&square, {1, 9}, true},    {&triangle, {0, 0}, true},
      {&triangle, {1900000000, 1900000000}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.p.x) + "," + std::to_string(c.p.y));
    EXPECT_EQ(c.poly->PtInPoly(c.p), c.inside);
  }
}

TEST(ZVImagePointArray, EditingAndStoredForm) {
  ZVImagePointArray a;
  a.Append({1, 1});
  a.Insert(0, {0, 0});
  a.Insert(99, {2, 2});
  a.Remove(1);
  ASSERT_EQ(a.GetCount(), 2);
  EXPECT_EQ(a.Get(1)->x, 2);
  std::ostringstream text;
  obstream out(text);
  ASSERT_TRUE(a.Serialize(out));
  EXPECT_EQ(text.str(), Bytes().L(2).L(0).L(0).L(2).L(2).str());
  ZVImagePointArray back;
  ASSERT_TRUE(ReadFrom(text.str(), [&](ibstream& in) { return back.Unserialize(in); }));
  EXPECT_EQ(back.Get(1)->y, 2);
  for (int32_t count : {-1, 3, 0x10000000}) {
    SCOPED_TRACE(count);
    EXPECT_FALSE(ReadFrom(Bytes().L(count).L(1).L(1).str(), [&](ibstream& in) { return back.Unserialize(in); }));
  }
}

// ---- subsets and sets ---------------------------------------------------------------------

TEST(ZVImageFrameList, GridEditing) {
  {  // InsertFrame (-1) on an empty subset: one grid, F = R = 1, one empty slot.
    ZVImageFrameList list;
    ASSERT_EQ(list.InsertFrame(-1), 1);
    EXPECT_EQ(list.GetFrameArrayCount(), 1);
    EXPECT_EQ(list.GetFrameCount(), 1);
    EXPECT_EQ(list.GetSubFrameCount(), 1);
    EXPECT_EQ(Column(list, 0), ".");
  }
  {  // ClearSubFrame on the only filled slot of a 2 × 2 subset drops the emptied last row.
    ZVImageFrameList list;
    list.InsertFrame(-1);
    list.InsertFrame(-1);
    list.InsertSubFrame(0, -1);  // the column has an empty slot: no row is added
    EXPECT_EQ(list.GetSubFrameCount(), 1);
    *list.GetFrame(0, 0) = Cell('P');
    list.InsertSubFrame(0, -1);
    ASSERT_EQ(list.GetSubFrameCount(), 2);
    *list.GetFrame(0, 1) = Cell('Q');
    *list.GetFrame(0, 0) = ZVImageFrame();
    ASSERT_EQ(list.ClearSubFrame(0, 1), 1);
    EXPECT_EQ(list.GetSubFrameCount(), 1);
    EXPECT_EQ(list.GetFrameCount(), 2);
    EXPECT_EQ(list.ClearSubFrame(0, 1), 0);  // out of range
  }
  {  // An emptied column whose row still has another frame goes instead.
    ZVImageFrameList list;
    list.InsertFrame(-1);
    list.InsertFrame(-1);
    *list.GetFrame(0, 0) = Cell('P');
    *list.GetFrame(1, 0) = Cell('Q');
    ASSERT_EQ(list.ClearSubFrame(0, 0), 1);
    EXPECT_EQ(list.GetFrameCount(), 1);
    EXPECT_EQ(Column(list, 0), "Q");
  }
  {  // Removing the last frame or sub-frame empties the subset.
    ZVImageFrameList list;
    list.InsertFrame(-1);
    ASSERT_EQ(list.RemoveSubFrame(-1), 1);
    EXPECT_EQ(list.GetFrameArrayCount(), 0);
    EXPECT_EQ(list.GetFrameCount(), 0);
    EXPECT_EQ(list.GetFrame(0), nullptr);
  }
}

// ZVImage::InsertSubFrame stores the new frame in the freed slot.
TEST(ZVImage, InsertSubFrameIntoAColumn) {
  const struct {
    const char* column;
    int32_t at;
    const char* after;
  } cases[] = {
      {"PQ.", 0, "NPQ"}, {"PQ.", 1, "PNQ"}, {"PQ.", -1, "PQN"}, {".PQ", 2, "PQN"},
      {"PQ", 0, "NPQ"},  {"PQ", -1, "PQN"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.column) + " at " + std::to_string(c.at));
    ZVImageBuilder b;
    std::vector<ZVImageFrame> cells;
    for (const char* p = c.column; *p; ++p) cells.push_back(Cell(*p));
    b.Set(5).Frame(cells);
    ZVImage& image = b.Image();
    ZVImageFrameList* list = image.GetFrameList(5, 0);
    ASSERT_EQ(Column(*list, 0), c.column);
    ASSERT_EQ(image.InsertSubFrame(5, 0, 0, c.at, Cell('N')), 1);
    EXPECT_EQ(Column(*list, 0), c.after);
  }
  ZVImage image;
  EXPECT_EQ(image.InsertSubFrame(5, 0, 0, 0, Cell('N')), 0);  // no such set
}

TEST(ZVImageSet, AnimationLinkAndSubsets) {
  ZVImageSet set;
  EXPECT_EQ(set.SetAnimation(0, 0, 0, 0, 0), nullptr);
  EXPECT_EQ(set.GetAnimation(), nullptr);
  ASSERT_NE(set.SetAnimation(0, 0, 0, 0, 1), nullptr);
  EXPECT_EQ(set.GetAnimation()->fifth, 1);
  set.SetAnimation(0, 0, 0, 0, 0);
  EXPECT_EQ(set.GetAnimation(), nullptr);

  set.Set3DLink(0, 0, 5, 0);
  ASSERT_NE(set.Get3DLink(), nullptr);
  set.Set3D_RotX(2);
  EXPECT_EQ(set.Get3D_RotY(), 5);
  set.Set3D_RotX(0);
  set.Set3D_RotY(0);
  EXPECT_EQ(set.Get3DLink(), nullptr);

  ASSERT_EQ(set.AddFrameList(), 1);
  set.GetFrameList(0)->SetHotSpot(1, 1);
  ASSERT_EQ(set.InsertFrameList(0), 1);
  ASSERT_EQ(set.InsertFrameList(-1), 1);
  ASSERT_EQ(set.GetSubSetCount(), 3);
  EXPECT_EQ(set.GetFrameList(1)->GetHotSpotX(), 1);
  EXPECT_EQ(set.RemoveFrameList(-1), 0);
  EXPECT_EQ(set.RemoveFrameList(3), 0);
  ASSERT_EQ(set.RemoveFrameList(0), 1);
  EXPECT_EQ(set.GetFrameList(0)->GetHotSpotX(), 1);

  // Hot spots by index are the rectangles' corners.
  ZVImageFrameList* list = set.GetFrameList(0);
  ASSERT_EQ(list->SetHotSpotIndexed(5, 30, 40), 1);
  int32_t x = 0, y = 0;
  ASSERT_EQ(set.GetHotSpotIndexed(0, 5, &x, &y), 1);
  EXPECT_EQ(list->GetRect(2)->right, 30);
  EXPECT_EQ(list->GetRect(2)->bottom, 40);
  EXPECT_EQ(set.GetHotSpotIndexed(0, 6, &x, &y), 0);
  EXPECT_EQ(set.GetHotSpotIndexed(9, 0, &x, &y), 0);

  // Copies are deep and carry no extra info.
  set.GetOrCreateExtraInfo(nullptr);
  ZVImageSet copy(set);
  EXPECT_EQ(copy.GetExtraInfo(), nullptr);
  copy.GetFrameList(0)->SetHotSpot(9, 9);
  EXPECT_EQ(set.GetFrameList(0)->GetHotSpotX(), 1);
}

TEST(ZVImageSet, MapSubSetIndex) {
  const struct {
    int32_t own, other, index, mapped;
  } cases[] = {
      {16, 8, 3, 6}, {8, 16, 7, 3}, {3, 8, 7, 2}, {8, 8, 5, 5}, {8, 0, 4, 4}, {0, 8, 4, 4}, {12, 5, 2, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.other) + " -> " + std::to_string(c.own));
    ZVImageSet set;
    for (int32_t i = 0; i < c.own; ++i) set.AddFrameList();
    EXPECT_EQ(set.MapSubSetIndex(c.index, c.other), c.mapped);
  }
}
