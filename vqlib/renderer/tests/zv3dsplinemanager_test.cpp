// The spline manager: splines from "Z3SP" resources of the open libraries,
// broken records among them, and the stream it is given.

#include "zv3dsplinemanager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "bstream.h"
#include "tempfolder_fixture.h"
#include "zv3dspline.h"
#include "zverror.h"
#include "zvlib.h"
#include "zvlibmanager.h"

namespace {

std::string Bytes(const ZV3D_Spline& s) {
  std::ostringstream os;
  obstream out(os);
  EXPECT_EQ(s.Serialize(out), 0);
  return os.str();
}

// One bent segment: control points (0,0,0), (1,2,0), (3,-1,1), (4,0,2).
std::string OneSegment() {
  // Point 0 is not set and keeps its initial zero vector. The curve ends on (4, 0, 2), which the
  // tests expect at t = 1.
  ZV3D_Spline s;
  s.SetNumSegments(1);
  s.SetControlPoint(1, gmVector3(1, 2, 0));
  s.SetControlPoint(2, gmVector3(3, -1, 1));
  s.SetControlPoint(3, gmVector3(4, 0, 2));
  s.SetDuration(2.0f);
  return Bytes(s);
}

// Byte offsets in OneSegment's record.
constexpr size_t kPointCountAt = 4 + 4 + 4 + 64;
// The values are 76 for the point count, 128 for the knot count and 192 for the float count. They
// hold only for 4 points, 2 knots of 20 bytes and 1 segment of 16, so changing OneSegment means
// changing them too.
constexpr size_t kKnotCountAt = kPointCountAt + 4 + 4 * 12;
constexpr size_t kFloatCountAt = kKnotCountAt + 4 + 2 * 20 + 4 + 16;

// Written through obstream, so the patch has the same byte order as the record it goes into.
std::string Long(int32_t v) {
  std::ostringstream os;
  obstream out(os);
  out.WriteLONG(v);
  return os.str();
}
std::string Float(float v) {
  std::ostringstream os;
  obstream out(os);
  out.WriteFLOAT(v);
  return os.str();
}

class SplineManagerTest : public TempHomeTest {
 protected:
  void SetUp() override {
    TempHomeTest::SetUp();
    // The level is global and outlives the test, so it is saved here and put back in TearDown.
    mSavedLevel = GLErrLogLevel;
    Log().clear();
    // The lambda captures nothing and so cannot reach the fixture object; the text lives in a
    // static for that reason and is cleared before each test.
    SetExternalErrLog([](const char* text) { Log() += text; });
    GLErrLogLevel = GLERRLOG_ON | GLERRLOG_EXTERNAL | GLERRLOG_WARNINGS;
  }
  void TearDown() override {
    GLErrLogLevel = mSavedLevel;
    SetExternalErrLog(nullptr);
    ZV3D_SplineManager::Release();
    ZVLibManager::SetInstance(nullptr);
    TempHomeTest::TearDown();
  }
  static std::string& Log() {
    static std::string text;
    return text;
  }
  // The caller owns the spline GetSpline returns; wrapping it here frees it even when a check
  // fails early.
  std::unique_ptr<ZV3D_Spline> Get(uint32_t id) {
    return std::unique_ptr<ZV3D_Spline>(ZV3D_SplineManager::Instance()->GetSpline(id));
  }

  uint32_t mSavedLevel = 0;
};

// Hands out a stream that owns a file of the home folder, so a stream left
// open shows as an open file.
class FileStreamManager : public ZVLibManager {
 public:
  ibstream* GetStream(ZVLibHeader*, uint32_t typeID, uint32_t resID, ZVLibDataEntry** outEntry) override {
    // No library entry stands behind this stream, so the caller gets a null entry along with a
    // valid stream.
    if (outEntry) *outEntry = nullptr;
    // Counted before the filter, so requests that are refused count as well.
    ++calls;
    if (typeID != kZ3SPType || resID != 7) return nullptr;
    // Each call opens the file anew and gives the stream away; the caller has to delete it for the
    // file to close.
    return new ibstream(ZVString("spline.z3sp"));
  }
  int calls = 0;
};

int OpenFiles() {
  int n = 0;
  // Linux lists one entry per open descriptor here. The listing's own descriptor is included each
  // time, so only the difference between two calls has meaning.
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

}  // namespace

TEST_F(SplineManagerTest, SplinesFromTheLibraries) {
  const std::string bytes = OneSegment();
  ZVLibBuilder b;
  b.AddEntry(kZ3SPType, 3, "path", bytes);
  b.AddEntry(kZ3SPType, 4, "next", std::string(64, '\x7F'));  // the record's bytes stop before these
  ASSERT_EQ(b.WriteFile("splines.vrk"), 0);
  ASSERT_NE(ZVLibManager::Instance()->AddLibrary("splines.vrk"), nullptr);

  std::unique_ptr<ZV3D_Spline> s = Get(3);
  ASSERT_NE(s, nullptr);
  // Equal bytes show that the whole record arrived and that nothing of the following resource was
  // mixed in.
  EXPECT_EQ(Bytes(*s), bytes);
  EXPECT_EQ(s->GetDuration(), 2.0f);
  EXPECT_EQ(*s->GetControlPoint(3), gmVector3(4, 0, 2));

  // The manager answers with an empty spline and not with null, so callers can evaluate the result
  // without a check.
  for (uint32_t id : {0u, 5u}) {  // no identifier, no such resource
    std::unique_ptr<ZV3D_Spline> empty = Get(id);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetControlPointCount(), 0);
    EXPECT_EQ(empty->GetInterpolatedPoint(0.5f), gmVector3());
  }
}

TEST_F(SplineManagerTest, TheStreamIsClosed) {
  const std::string record = OneSegment();
  WriteBytes("spline.z3sp", std::vector<uint8_t>(record.begin(), record.end()));
  auto* manager = new FileStreamManager;
  ZVLibManager::SetInstance(manager);
  // One read before the baseline, so that anything opened once and kept on first use is not taken
  // for a leak.
  std::unique_ptr<ZV3D_Spline> warm = Get(7);
  const int open = OpenFiles();
  for (int i = 0; i < 3; ++i) {
    std::unique_ptr<ZV3D_Spline> s = Get(7);
    EXPECT_EQ(s->GetControlPointCount(), 4);
  }
  // One stream left open per read would show as three more descriptors.
  EXPECT_EQ(OpenFiles(), open);
  // One warm-up read and three in the loop: one request for a stream per spline.
  EXPECT_EQ(manager->calls, 4);
  Get(0);
  EXPECT_EQ(manager->calls, 4);  // identifier 0 asks for nothing
}

// Broken records: nothing beyond the data is read, nothing large is
// allocated, and evaluation answers by the counts the spline kept.
TEST_F(SplineManagerTest, BrokenRecords) {
  const std::string good = OneSegment();
  const std::string head = good.substr(0, kPointCountAt);
  // A count of 2^30 would need 12 GiB of points, while the record has only 20 bytes after the
  // count. It must be refused before memory is asked for.
  std::string huge = head + Long(1 << 30);
  huge.resize(100, '\0');
  std::string floatCount = good;
  // Replaces the 1.0 in place with 7.0 and keeps the length, so the rest of the record still
  // parses. The spline must end with the count of its segment list, 1.
  floatCount.replace(kFloatCountAt, 4, Float(7.0f));
  ZV3D_Spline twoPoints;
  // A record that is well formed but cannot be evaluated: its one segment needs four points and
  // finds two. Reading accepts it without a log entry, and evaluation has to give zero.
  twoPoints.Resize(2, 0, 1);
  twoPoints.SetControlPoint(1, gmVector3(1, 1, 1));

  const gmVector3 end(4, 0, 2);
  // The knot list case ends after 162 bytes, with 30 of the 40 knot bytes present. The four points
  // read before it are kept, while knots and segments stay at 0.
  const struct {
    const char* name;
    std::string bytes;
    int32_t points, knots, segments;
    const char* logged;
    gmVector3 atOne;  // the point at t = 1
  } cases[] = {
      {"count -1", head + Long(-1) + std::string(40, '\0'), 0, 0, 0, "control point count -1", gmVector3()},
      {"count 2^30 in 100 bytes", huge, 0, 0, 0, "control point count 1073741824", gmVector3()},
      {"float count 7 with 1 segment", floatCount, 4, 2, 1, "1 segments but a segment count of 7", end},
      {"1 segment with 2 points", Bytes(twoPoints), 2, 0, 1, nullptr, gmVector3()},
      {"knot list cut short", good.substr(0, kKnotCountAt + 4 + 30), 4, 0, 0, "knot count 2", gmVector3()},
  };
  ZVLibBuilder b;
  uint32_t id = 10;
  // Identifiers run from 10 in table order; the loop below counts the same way, so the two must
  // stay in step.
  for (const auto& c : cases) b.AddEntry(kZ3SPType, id++, "bad", c.bytes);
  b.AddEntry(kZ3SPType, id, "good", good);  // bytes after each broken one
  ASSERT_EQ(b.WriteFile("broken.vrk"), 0);
  ASSERT_NE(ZVLibManager::Instance()->AddLibrary("broken.vrk"), nullptr);

  id = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, so a message from the one before cannot satisfy or spoil this check.
    Log().clear();
    std::unique_ptr<ZV3D_Spline> s = Get(id++);
    EXPECT_EQ(s->GetControlPointCount(), c.points);
    EXPECT_EQ(s->GetKnotCount(), c.knots);
    EXPECT_EQ(s->GetSegmentCount(), c.segments);
    EXPECT_EQ(s->GetSegmentCountF(), static_cast<float>(c.segments));
    if (c.logged)
      EXPECT_NE(Log().find(c.logged), std::string::npos) << Log();
    else
      EXPECT_EQ(Log(), "");
    // The velocities are not compared; the calls only have to return for whatever counts the
    // broken record left.
    for (float t : {0.0f, 0.3f, 0.999f}) s->GetInterpolatedVelocity(t);
    EXPECT_EQ(s->GetInterpolatedPoint(1.0f), c.atOne);
    s->CalculateSplineLength();
    // A segment without its four points adds no length, so the total stays 0.
    if (c.segments > 0 && c.points < 4) {
      EXPECT_EQ(s->GetTotalLength(), 0.0f);
    }
  }
}

TEST(ZV3DSplineRecord, RefusedCountIsAnError) {
  // Cut right after the point count: 80 bytes, with the refused -1 as the last thing to read.
  const std::string bytes = OneSegment().substr(0, kPointCountAt) + Long(-1);
  ZVMemReadBuf buffer(bytes.data(), bytes.size());
  std::istream stream(&buffer);
  ibstream in(stream);
  ZV3D_Spline s;
  // The same code must come back from the call and stay on the stream. Through the manager only
  // the log and the emptied spline show such a refusal.
  EXPECT_EQ(s.Unserialize(in), ZV3D_Spline::kErrorBadRecord);
  EXPECT_EQ(in.GetError(), ZV3D_Spline::kErrorBadRecord);
}
