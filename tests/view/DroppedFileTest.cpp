// Files dropped onto the window: each kind, by its name, runs what its command runs after the
// chooser.
#include <gtest/gtest.h>

#include <memory>

#include "base/FileIo.h"
#include "base/Text.h"
#include "data/GpxFile.h"
#include "data/LandmarkExchange.h"
#include "data/LandmarkFile.h"
#include "data/TrackFile.h"
#include "settings/Settings.h"
#include "support/BmpWriter.h"
#include "support/ViewHarness.h"
#include "view/DocumentCommands.h"
#include "view/DroppedFile.h"

namespace {

class DroppedFiles : public ::testing::Test, protected ViewHarness {
 protected:
  void SetUp() override {
    window.size = Extent{240, 268};
    view = MakeView();
    files = std::make_unique<DocumentCommands>(*view, settings, ui, clock);
    files->StartDocument("");
    dropped = std::make_unique<DroppedFile>(*view, *files, ui);
  }
  void TearDown() override {
    dropped.reset();
    files.reset();
    view.reset();
  }
  static std::vector<TrackPoint> Points(int32_t n) {
    std::vector<TrackPoint> points(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
      points[static_cast<size_t>(i)].time = 1000 + i;
      points[static_cast<size_t>(i)].latitude = 128400.0 + i;
      points[static_cast<size_t>(i)].longitude = 502200.0 + i;
    }
    return points;
  }
  static LandmarkSlots& Marks(std::unique_ptr<LandmarkSlots>& slots, int32_t n) {
    slots = std::make_unique<LandmarkSlots>();
    for (int32_t i = 0; i < n; ++i) {
      Landmark& l = (*slots)[static_cast<size_t>(i)];
      l.name = u"目印" + Utf16FromUtf8(std::to_string(i));
      l.latitude = 128400.0 + 10 * i;
      l.longitude = 502200.0 + 10 * i;
      l.range = 30.0;
    }
    return *slots;
  }

  std::unique_ptr<CMyKurevoView> view;
  std::unique_ptr<DocumentCommands> files;
  std::unique_ptr<DroppedFile> dropped;
};

}  // namespace

TEST(DroppedFileKind, ByTheNamesExtensionInAnyCase) {
  using Kind = DroppedFile::Kind;
  const struct {
    const char* name;
    Kind kind;
  } cases[] = {
      {"/a/walk.mmm", Kind::Track},
      {"/a/WALK.MMM", Kind::Track},
      {"/a/walk.gpx", Kind::Gpx},
      {"/a/x.Gpx", Kind::Gpx},
      {"/a/walk.gpx.gz", Kind::Gpx},
      {"/a/walk.mmm.gz", Kind::None},
      {"/a/marks.mm5", Kind::LandmarkExchange},
      {"/a/Kurevo_LM.mm4", Kind::LandmarkFile},
      {"/a/map.bmp", Kind::Map},
      {"/a/map.PNG", Kind::Map},
      {"/a/map.jpg", Kind::Map},
      {"/a/map.jpeg", Kind::Map},
      {"/a/sheet.tif", Kind::Map},
      {"/a/sheet.map", Kind::Map},
      {"/a/overlay.KMZ", Kind::Map},
      {"/a/pack.mbtiles", Kind::Map},
      {"/a/.mmm", Kind::None},
      {"/a/walk.mmm.txt", Kind::None},
      {"/a/walk.mmm/", Kind::None},
      {"/a/notes.txt", Kind::None},
      {"/a/walk", Kind::None},
      {"", Kind::None},
  };
  for (const auto& c : cases) EXPECT_EQ(DroppedFile::KindOf(c.name), c.kind) << c.name;
}

TEST_F(DroppedFiles, EachKindRunsItsCommand) {
  // A track file over a changed track: the save question first (No), then it is the document.
  const std::string mmm = temp.File("walk.mmm");
  ASSERT_TRUE(WriteTrackFile(mmm, 3, Points(3)));
  document.track.AppendPoint(TrackPoint{});
  ASSERT_TRUE(files->IsTrackModified());
  ui.answers.push_back(MessageResult::No);
  EXPECT_TRUE(dropped->Open(mmm));
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].buttons, MessageButtons::YesNoCancel);
  EXPECT_EQ(document.track.trackCount, 3);
  EXPECT_EQ(files->path(), mmm);
  EXPECT_TRUE(ui.fileRequests.empty());  // no chooser

  // Cancel at the question keeps the document.
  document.track.AppendPoint(TrackPoint{});
  ui.answers.push_back(MessageResult::Cancel);
  const std::string other = temp.File("other.mmm");
  ASSERT_TRUE(WriteTrackFile(other, 5, Points(5)));
  EXPECT_TRUE(dropped->Open(other));
  EXPECT_EQ(document.track.trackCount, 4);
  EXPECT_EQ(files->path(), mmm);

  // A GPX file: the track's import; the document is then untitled and changed.
  ui.shown.clear();
  ui.answers.push_back(MessageResult::No);  // the changed track
  WriteFileText(temp.File("walk.gpx"), EncodeGpxTrack(Points(7)));
  EXPECT_TRUE(dropped->Open(temp.File("walk.gpx")));
  EXPECT_EQ(document.track.trackCount, 7);
  EXPECT_TRUE(files->path().empty());
  EXPECT_TRUE(files->IsTrackModified());
  // Compressed as well.
  {
    TrackStore nine;
    nine.Assign(Points(9), {});
    ASSERT_TRUE(WriteGpxTrack(temp.File("walk.gpx.gz"), nine));
  }
  ui.answers.push_back(MessageResult::No);
  EXPECT_TRUE(dropped->Open(temp.File("walk.gpx.gz")));
  EXPECT_EQ(document.track.trackCount, 9);

  // A landmark exchange file and a landmark file: their landmarks are added to the table.
  std::unique_ptr<LandmarkSlots> slots;
  const int32_t before = document.landmarkCount;
  ASSERT_TRUE(EncodeLandmarkExchange(2, Marks(slots, 2)).SaveAs(temp.File("marks.mm5")));
  ui.shown.clear();
  EXPECT_TRUE(dropped->Open(temp.File("marks.mm5")));
  EXPECT_EQ(document.landmarkCount, before + 2);
  ASSERT_FALSE(ui.shown.empty());
  EXPECT_EQ(ui.shown.back().text, AddedMessage(2));
  ASSERT_TRUE(WriteLandmarkFileAt(temp.File("Other_LM.mm4"), 3, Marks(slots, 3)));
  ui.shown.clear();
  ui.answers = {MessageResult::Yes, MessageResult::Yes};  // the two already there: skipped
  EXPECT_TRUE(dropped->Open(temp.File("Other_LM.mm4")));
  EXPECT_EQ(document.landmarkCount, before + 3);
  ASSERT_EQ(ui.shown.size(), 3u);
  EXPECT_EQ(ui.shown.back().text, AddedMessage(1));
  // The table's own file has them: a drop writes it as an import does.
  int32_t stored = 0;
  std::unique_ptr<LandmarkSlots> read = std::make_unique<LandmarkSlots>();
  ASSERT_EQ(ReadLandmarkFileAt(temp.File("Kurevo_LM.mm4"), stored, *read),
            LandmarkReadResult::Read);
  EXPECT_EQ(stored, before + 3);

  // A map picture: the map and BMP/LAST, as after "地図 読取"'s chooser.
  const std::string bmp = temp.File("map.bmp");
  bmpwriter::Image image{20, 10, std::vector<uint32_t>(200, Rgb(1, 2, 3))};
  ASSERT_TRUE(WriteFileAtomically(bmp, bmpwriter::Write(image, {})));
  EXPECT_TRUE(dropped->Open(bmp));
  EXPECT_TRUE(view->map.mapSurface.IsValid());
  EXPECT_EQ(view->map.mapSurface.width(), 20);
  EXPECT_EQ(view->map.mapPath, Utf16FromUtf8(bmp));
  EXPECT_EQ(ReadText(settings, setting::kBmpLast), Utf16FromUtf8(bmp));
  EXPECT_TRUE(ui.fileRequests.empty());
}

TEST_F(DroppedFiles, OtherNamesAndBadFilesChangeNothing) {
  WriteFileText(temp.File("notes.txt"), "x");
  EXPECT_FALSE(dropped->Open(temp.File("notes.txt")));
  EXPECT_TRUE(ui.shown.empty());

  // A damaged landmark file says so and adds nothing.
  WriteFileText(temp.File("bad.mm4"), "not a landmark file");
  const int32_t before = document.landmarkCount;
  EXPECT_TRUE(dropped->Open(temp.File("bad.mm4")));
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].icon, MessageIcon::Warning);
  EXPECT_NE(ui.shown[0].text.find(u"を読み込めません。"), std::u16string::npos);
  EXPECT_EQ(document.landmarkCount, before);

  // A track file that cannot be read: the open's own message; the document stays.
  ui.shown.clear();
  WriteFileText(temp.File("bad.mmm"), "not a track");
  EXPECT_TRUE(dropped->Open(temp.File("bad.mmm")));
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_NE(ui.shown[0].text.find(u"を開けません。"), std::u16string::npos);
  EXPECT_TRUE(files->path().empty());
}
