// ILBM and PBM pictures: rows of either form, byte-run decoding, colour
// maps, refused files, the PBM writer and snapshots.

#include "zvlbm.h"

#include "picture_fixture.h"
#include "picture_writer.h"
#include "zvendian.h"
#include "zvfilesystem.h"
#include "zvoffport.h"
#include "zvoffportmanager.h"
#include "zvpalette.h"
#include "zvstring.h"

namespace {

class ZVLbmTest : public PictureTest {
 protected:
  ZVPict* Load(const std::string& bytes) {
    MemSource m(bytes);
    return ZVPictManager::LoadPicture(m.src(), kMem, kZVPictLBM);
  }
  static std::vector<uint8_t> Row(ZVPict* p, int y) {
    const uint8_t* r = p->GetOffport()->GetSurfacePtr(0, y);
    return std::vector<uint8_t>(r, r + p->GetWidth());
  }
  // The plane rows of pixel values v (one byte per plane row per 8 pixels).
  static std::string Planes(const std::vector<uint8_t>& v, int planes) {
    std::string s;
    const size_t bytes = (v.size() + 7) / 8;
    for (int p = 0; p < planes; ++p) {
      std::string row(bytes, '\0');
      for (size_t x = 0; x < v.size(); ++x)
        if (v[x] >> p & 1) row[x / 8] = static_cast<char>(row[x / 8] | 0x80 >> (x % 8));
      s += row;
    }
    return s;
  }
};

TEST_F(ZVLbmTest, PbmRowsPlainAndPacked) {
  // Width 5 without compression: 5 bytes a row, no pad between rows.
  ZVPict* p = Load(pictw::IffForm(
      "PBM ", pictw::IffChunk("BMHD", pictw::Bmhd(5, 2, 8, 0, 0)) + pictw::IffChunk("BODY", "\1\2\3\4\5\6\7\10\11\12")));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetType(), kZVPictLBM);
  EXPECT_EQ(Row(p, 0), (std::vector<uint8_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(Row(p, 1), (std::vector<uint8_t>{6, 7, 8, 9, 10}));
  delete p;

  // -128 is nothing; -2, 9 gives three 9s; 0, 5 one literal byte. The body
  // then ends: the last row is repeated.
  p = Load(pictw::IffForm("PBM ", pictw::IffChunk("BMHD", pictw::Bmhd(4, 2, 8, 0, 1)) +
                                      pictw::IffChunk("BODY", pictw::Bytes({0x80, 0xFE, 9, 0x00, 5}))));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(Row(p, 0), (std::vector<uint8_t>{9, 9, 9, 5}));
  EXPECT_EQ(Row(p, 1), (std::vector<uint8_t>{9, 9, 9, 5}));
  delete p;
}

TEST_F(ZVLbmTest, IlbmPlanesGiveOnePixelPerByte) {
  std::vector<uint8_t> v(16);
  for (int x = 0; x < 16; ++x) v[static_cast<size_t>(x)] = static_cast<uint8_t>(x * 17 + 3);
  ZVPict* p = Load(pictw::IffForm(
      "ILBM", pictw::IffChunk("BMHD", pictw::Bmhd(16, 1, 8, 0, 0)) + pictw::IffChunk("BODY", Planes(v, 8))));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(Row(p, 0), v);
  delete p;

  // Four planes (and a mask plane that is dropped).
  std::vector<uint8_t> four = {0, 15, 7, 8, 1, 2, 4, 9};
  p = Load(pictw::IffForm("ILBM", pictw::IffChunk("BMHD", pictw::Bmhd(8, 1, 4, 1, 0)) +
                                      pictw::IffChunk("BODY", Planes(four, 4) + "\xFF")));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetOffport()->GetPixFormat(), 1);
  EXPECT_EQ(Row(p, 0), four);
  delete p;
}

TEST_F(ZVLbmTest, ColourMaps) {
  std::string cmap;
  for (int i = 0; i < 96; ++i) cmap += static_cast<char>(i + 1);
  const std::string body = pictw::IffChunk("BODY", std::string(2, '\0'));
  ZVPict* p = Load(pictw::IffForm("PBM ", pictw::IffChunk("CMAP", cmap) + pictw::IffChunk("CRNG", "xxxxxxxx") +
                                             pictw::IffChunk("BMHD", pictw::Bmhd(2, 1, 8, 0, 0)) + body));
  ASSERT_NE(p, nullptr);
  const ZVPalette* pal = p->GetOffport()->GetPalette();
  ASSERT_NE(pal, nullptr);
  EXPECT_EQ(pal->IndexToRGB(31), 0x80000000u | 94u << 16 | 95u << 8 | 96u);
  EXPECT_EQ(pal->IndexToRGB(32), 0x80000000u);
  delete p;

  // Without a colour map every colour is black.
  p = Load(pictw::IffForm("PBM ", pictw::IffChunk("BMHD", pictw::Bmhd(2, 1, 8, 0, 0)) + body));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(p->GetOffport()->GetPalette()->IndexToRGB(i), 0x80000000u) << i;
  delete p;

  MemSource m(pictw::IffForm("ILBM", pictw::IffChunk("ANNO", "x") + pictw::IffChunk("CMAP", cmap)));
  ZVPalette* only = ReadLBMPalette(m.src(), kMem);
  ASSERT_NE(only, nullptr);
  EXPECT_EQ(only->GetCount(), 256);
  EXPECT_EQ(only->IndexToRGB(0), 0x80010203u);
  delete only;
  MemSource none(pictw::IffForm("ILBM", pictw::IffChunk("BMHD", pictw::Bmhd(2, 1, 8, 0, 0))));
  EXPECT_EQ(ReadLBMPalette(none.src(), kMem), nullptr);
}

TEST_F(ZVLbmTest, RefusedFiles) {
  const std::string bmhd = pictw::IffChunk("BMHD", pictw::Bmhd(4, 1, 8, 0, 1));
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"literal past the row", pictw::IffForm("PBM ", bmhd + pictw::IffChunk("BODY", pictw::Bytes({4, 1, 2, 3, 4, 5})))},
      {"run past the row", pictw::IffForm("PBM ", bmhd + pictw::IffChunk("BODY", pictw::Bytes({0xFC, 1})))},
      {"row over 1024 bytes",
       pictw::IffForm("PBM ", pictw::IffChunk("BMHD", pictw::Bmhd(1025, 1, 8, 0, 0)) +
                                  pictw::IffChunk("BODY", std::string(1025, '\1')))},
      {"body before the header", pictw::IffForm("PBM ", pictw::IffChunk("BODY", "\1\1\1\1") + bmhd)},
      {"another form", pictw::IffForm("8SVX", bmhd + pictw::IffChunk("BODY", "\1\1\1\1"))},
      {"no header", pictw::IffForm("PBM ", "")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Load(c.bytes), nullptr);
  }
}

TEST_F(ZVLbmTest, SavedFilesHoldPackedRowsAndReadBack) {
  struct Case {
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> body;  // with the pad byte
  };
  const Case cases[] = {
      {{1, 1, 1}, {0xFE, 1}},
      {{1, 2}, {1, 1, 2, 0}},
  };
  for (const Case& c : cases) {
    const int w = static_cast<int>(c.pixels.size());
    ZVOffport o(w, 1, 1);
    std::memcpy(o.GetSurfacePtr(0, 0), c.pixels.data(), c.pixels.size());
    ZVPalette* pal = new ZVPalette(4);
    pal->SetRGB(1, 50, 60, 70);
    o.SetPalette(pal);
    ASSERT_TRUE(SaveOffportToLBM(ZVString("shot.lbm"), &o));
    const std::vector<uint8_t> f = ReadBytes("shot.lbm");
    ASSERT_EQ(f.size(), 824 + c.body.size());
    EXPECT_EQ(std::string(f.begin(), f.begin() + 4), "FORM");
    EXPECT_EQ(ZVGetBE32(&f[4]), 816 + c.body.size());
    EXPECT_EQ(std::string(f.begin() + 8, f.begin() + 12), "PBM ");
    EXPECT_EQ(std::string(f.begin() + 816, f.begin() + 820), "BODY");
    EXPECT_EQ(ZVGetBE32(&f[820]), c.body.size());
    EXPECT_EQ(std::vector<uint8_t>(f.begin() + 824, f.end()), c.body);
    // The colour map: the palette's colours, then grey.
    EXPECT_EQ(f[48 + 3], 50);
    EXPECT_EQ(f[48 + 3 * 9], 9);

    ZVPict* p = ZVPictManager::LoadPicture("shot.lbm", kBRSFileName, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Row(p, 0), c.pixels);
    EXPECT_EQ(p->GetOffport()->GetPalette()->IndexToRGB(1), 0x80323C46u);
    delete p;
  }
}

TEST_F(ZVLbmTest, SnapshotsTakeTheNextFreeName) {
  ZVOffport o(4, 2, 1);
  std::memset(o.GetSurfacePtr(0, 0), 3, 4);
  std::memset(o.GetSurfacePtr(0, 1), 4, 4);
  WriteBytes("snap00.lbm", {0});
  ASSERT_TRUE(ActivateOffport(&o));
  ScreenSnapShot();
  CloseActiveOffport();
  EXPECT_EQ(ReadBytes("snap00.lbm").size(), 1u);
  ZVPict* p = ZVPictManager::LoadPicture("snap01.lbm", kBRSFileName, 0);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(Row(p, 1), (std::vector<uint8_t>{4, 4, 4, 4}));
  delete p;
}

}  // namespace
