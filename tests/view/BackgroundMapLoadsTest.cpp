// Map loads on their worker thread: the map shown stays until the new one is complete, a newer
// load overtakes an older one, a failure leaves the map shown, and a load that ends while a
// dialog about the map is open waits for it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

#include "base/CommandIds.h"
#include "base/FileIo.h"
#include "base/Text.h"
#include "dialogs/ReferencePointDialog.h"
#include "settings/Settings.h"
#include "support/BmpWriter.h"
#include "support/GeoMapWriter.h"
#include "support/ViewHarness.h"
#include "view/BackgroundMapLoads.h"
#include "view/MapCommands.h"

namespace {

// The window thread's event loop as far as the loads need it: tasks posted from any thread,
// run when the test pumps them.
class TaskQueue {
 public:
  void Post(std::function<void()> task) {
    {
      // Tasks come from the worker thread as well as the test's own, so the queue is touched only
      // with lock_ held.
      std::lock_guard<std::mutex> guard(lock_);
      tasks_.push_back(std::move(task));
    }
    posted_.notify_all();
  }
  // Runs what is posted until done() holds after a task (or at once); false after 5 s.
  bool RunUntil(const std::function<bool()>& done) {
    // The deadline is set once for the whole call, not anew for each task. It bounds the waiting
    // alone: tasks already queued still run after it has passed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // done() is asked without lock_ held, because it may call Empty(), which takes the same
    // non-recursive mutex. A condition that already holds leaves the queue untouched.
    while (!done()) {
      std::function<void()> task;
      {
        std::unique_lock<std::mutex> guard(lock_);
        if (!posted_.wait_until(guard, deadline, [this] { return !tasks_.empty(); })) return false;
        // The task leaves the queue before it runs, so Empty() asked from inside it does not count
        // it.
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      // Run with lock_ released, so that the task itself may post another one or pump the queue.
      task();
    }
    return true;
  }
  bool Empty() {
    std::lock_guard<std::mutex> guard(lock_);
    return tasks_.empty();
  }

 private:
  std::mutex lock_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> tasks_;
};

// Holds the opening of one picture until released, and notes every picture opened.
class Gate {
 public:
  // Stands in for OpenMap through the view's mapOpener, so it runs wherever the load opens its
  // picture, while the test steers it from its own thread.
  LoadedMap Open(MapLoadRequest& request) {
    {
      std::unique_lock<std::mutex> guard(lock_);
      // Noted before the hold: a held picture is in Opened() while it still waits, and a load
      // replaced before its turn leaves no entry.
      opened_.push_back(request.picturePath);
      if (request.picturePath == held_) {
        entered_ = true;
        changed_.notify_all();
        // The wait gives up lock_, which lets Release set the flag. If Release came before the
        // opening, the predicate already holds and the opening passes without stopping.
        changed_.wait(guard, [this] { return released_; });
      }
    }
    // Opened outside the lock, so that the test can call the other methods while a picture is
    // being read.
    LoadedMap loaded = OpenMap(request);
    // Counted when OpenMap has returned, before the result goes back to the loader.
    finished_.fetch_add(1);
    return loaded;
  }
  // Holds the next opening of path until Release.
  void Hold(const std::string& path) {
    // Call this before starting the load. Both flags are reset along with the path, so one path
    // can be held repeatedly; a stale entered_ would let WaitEntered return before the new opening
    // began.
    std::lock_guard<std::mutex> guard(lock_);
    held_ = path;
    entered_ = false;
    released_ = false;
  }
  // Returns once the loader is inside the held opening, which makes the order of later loads
  // certain. It has no time limit, so it needs a Hold and a load of that same path first.
  void WaitEntered() {
    std::unique_lock<std::mutex> guard(lock_);
    changed_.wait(guard, [this] { return entered_; });
  }
  void Release() {
    {
      std::lock_guard<std::mutex> guard(lock_);
      // held_ keeps its path, but with released_ left true further openings of it pass until the
      // next Hold.
      released_ = true;
    }
    changed_.notify_all();
  }
  std::vector<std::string> Opened() {
    std::lock_guard<std::mutex> guard(lock_);
    return opened_;
  }
  int Finished() const { return finished_.load(); }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::string held_;
  bool entered_ = false;
  bool released_ = false;
  std::vector<std::string> opened_;
  std::atomic<int> finished_{0};
};

// A map whose top-left corner is at (latitude, longitude), one pixel a second of arc.
Calibration CalibrationAt(double latitude, double longitude, int32_t width, int32_t height) {
  Calibration c = Calibration::Unset();
  c.ref1 = ReferencePoint{latitude, longitude, 0, 0};
  // Latitude falls by one a row and longitude grows by one a column, and the pixel pair takes the
  // row first. For (128400, 502800, 30, 20) the second point is 128380, 502830 at row 20, column
  // 30.
  c.ref2 = ReferencePoint{latitude - height, longitude + width, height, width};
  c.Recompute();
  return c;
}

// Fails the first `failures` requests, as a machine short of memory would.
class FailingAllocator final : public SurfaceAllocator {
 public:
  explicit FailingAllocator(int failures) : failures_(failures) {}
  bool Create(DibSurface& surface, int32_t width, int32_t height) override {
    // Counts refused requests too, so a total of 202 with 201 failures means exactly one request
    // was passed on.
    ++requests;
    if (failures_ > 0) {
      --failures_;
      // The surface is emptied on a refusal, so no earlier picture stays in it to be taken for a
      // new one.
      surface.Release();
      return false;
    }
    return surface.Create(width, height);
  }
  std::atomic<int> requests{0};

 private:
  std::atomic<int> failures_;
};

class BackgroundLoads : public ::testing::Test, protected ViewHarness {
 protected:
  void SetUp() override {
    window.size = Extent{240, 268};
    MakeView(Services());
  }
  // The loads are stopped before the view goes, because the opener and the ends of loads reach
  // back into the view and this fixture.
  void TearDown() override {
    loads.Stop();
    view.reset();
  }
  // Takes the services by value and points them at the fixture's loads, so a test can change
  // others, such as the surface allocator, and build the view anew.
  void MakeView(ViewServices services) {
    services.mapLoads = &loads;
    view = std::make_unique<CMyKurevoView>(document, services);
    // Set before OnInitialUpdate, so that the gate is in place before the view does any work.
    view->mapOpener = [this](MapLoadRequest& request) { return gate.Open(request); };
    view->OnInitialUpdate();
  }

  // A picture of one colour with its calibration file; the path as the view holds it.
  std::u16string WriteMap(const std::string& name, int32_t width, int32_t height, uint32_t colour,
                          const Calibration& calibration) {
    const std::string path = temp.File(name);
    bmpwriter::Image image{width, height,
                           std::vector<uint32_t>(static_cast<size_t>(width * height), colour)};
    EXPECT_TRUE(WriteFileAtomically(path, bmpwriter::Write(image, {})));
    const auto bytes = calibration.ToBytes();
    // The suffix goes after the full name, giving "old.bmp.fix" beside "old.bmp".
    EXPECT_TRUE(WriteFileAtomically(path + ".fix", bytes));
    return Utf16FromUtf8(path);
  }
  // mapPath names the new map from here on, while the surface and calibration are still those of
  // the map shown.
  void Load(const std::u16string& path, std::function<void()> then = nullptr) {
    view->map.mapPath = path;
    view->LoadMapBitmap(std::move(then));
  }
  bool Settle() {
    // Both conditions are needed: the load must have ended for the view, and nothing it posted may
    // be left to run.
    return queue.RunUntil([this] { return !view->MapLoadPending() && queue.Empty(); });
  }
  void ExpectMap(int32_t width, int32_t height, uint32_t colour, const Calibration& calibration,
                 const std::u16string& path) {
    ASSERT_TRUE(view->map.mapSurface.IsValid());
    EXPECT_EQ(view->map.mapSurface.width(), width);
    EXPECT_EQ(view->map.mapSurface.height(), height);
    // One pixel is enough, as WriteMap fills the picture with a single colour.
    EXPECT_EQ(view->map.mapSurface.PixelAt(width / 2, height / 2), colour);
    EXPECT_EQ(view->map.calibration, calibration);
    // Compared with the path passed in, not with mapPath, which may already name a later or failed
    // load.
    EXPECT_EQ(view->map.calibrationPath, path + u".fix");
    EXPECT_FALSE(view->map.ownGeoreferenceFile);
  }
  // A WGS 84 GeoTIFF whose top-left corner is at (latitude, longitude) in seconds, a pixel a
  // quarter second.
  std::u16string WriteTiff(const std::string& name, int32_t width, int32_t height, double latitude,
                           double longitude) {
    const std::string path = temp.File(name);
    // The transform is in degrees, so seconds are divided by 3600: 128400 becomes about 35.667.
    // The row step is negative because latitude falls going down.
    geomapwriter::WriteGeoTiff(path, width, height,
                               {longitude / 3600, 0.25 / 3600, 0, latitude / 3600, 0, -0.25 / 3600},
                               "EPSG:4326");
    return Utf16FromUtf8(path);
  }
  // The GeoTIFF above is shown, converted through its own georeference.
  void ExpectTiff(int32_t width, int32_t height, double latitude, double longitude) {
    ASSERT_TRUE(view->map.mapSurface.IsValid());
    EXPECT_EQ(view->map.mapSurface.width(), width);
    EXPECT_EQ(view->map.mapSurface.height(), height);
    const auto bgr = geomapwriter::Pattern(7, 5);
    // The pattern's bytes come in blue, green, red order, so they are turned round for Rgb.
    EXPECT_EQ(view->map.mapSurface.PixelAt(7, 5), Rgb(bgr[2], bgr[1], bgr[0]));
    EXPECT_TRUE(view->map.ownGeoreferenceFile);
    EXPECT_TRUE(view->map.calibrationPath.empty());
    // A map with its own georeference has no calibration file, so whatever calibration the
    // previous map had must be gone.
    EXPECT_FALSE(view->map.calibration.IsValid());
    ASSERT_TRUE(view->map.georeference);
    int32_t x = 0, y = 0;
    ASSERT_TRUE(view->map.Geo().PositionToPixel(latitude - 2.51, longitude + 3.01, x, y));
    // At a quarter second a pixel, 3.01 / 0.25 = 12.04 gives column 12 and 2.51 / 0.25 = 10.04
    // gives row 10. The extra hundredth keeps the position off the pixel's edge.
    EXPECT_EQ((Point{x, y}), (Point{12, 10}));
    // Reference points belong to calibrated pictures, so the command is off here.
    EXPECT_FALSE(view->commands().State(command::kHereToRef1).enabled);
  }

  // Declaration order matters: members are destroyed in reverse, so the view goes before the loads
  // it points to, and the loads before the gate and queue they use.
  TaskQueue queue;
  Gate gate;
  BackgroundMapLoads loads{[this](std::function<void()> task) { queue.Post(std::move(task)); }};
  std::unique_ptr<CMyKurevoView> view;
  const Calibration oldCalibration = CalibrationAt(128400.0, 502800.0, 30, 20);
  const Calibration newCalibration = CalibrationAt(128000.0, 503000.0, 60, 50);
};

TEST_F(BackgroundLoads, ANewerLoadOvertakesOlderOnesAndTheMapShownStaysMeanwhile) {
  const std::u16string old = WriteMap("old.bmp", 30, 20, Rgb(10, 10, 10), oldCalibration);
  Load(old);
  ASSERT_TRUE(Settle());
  const std::u16string a =
      WriteMap("a.bmp", 40, 30, Rgb(200, 0, 0), CalibrationAt(1000.0, 1000.0, 40, 30));
  const std::u16string b =
      WriteMap("b.bmp", 50, 40, Rgb(0, 200, 0), CalibrationAt(2000.0, 2000.0, 50, 40));
  const std::u16string c = WriteMap("c.bmp", 60, 50, Rgb(0, 0, 200), newCalibration);
  std::vector<char> thens;
  gate.Hold(Utf8FromUtf16(a));
  Load(a, [&] { thens.push_back('a'); });
  // Without this wait, a might be replaced before its opening began, and the list of opened
  // pictures would differ.
  gate.WaitEntered();
  Load(b, [&] { thens.push_back('b'); });  // waits behind a
  Load(c, [&] { thens.push_back('c'); });  // takes b's place before it began
  // The map shown is whole and usable while the others load.
  EXPECT_TRUE(view->MapLoadPending());
  ExpectMap(30, 20, Rgb(10, 10, 10), oldCalibration, old);
  EXPECT_TRUE(view->map.mapMode);

  gate.Release();
  ASSERT_TRUE(Settle());
  ExpectMap(60, 50, Rgb(0, 0, 200), newCalibration, c);
  // The follow-up of an overtaken load is dropped, not run late: a was already being opened and b
  // had not begun, yet neither reports.
  EXPECT_EQ(thens, std::vector<char>{'c'});
  EXPECT_EQ(gate.Opened(),
            (std::vector<std::string>{Utf8FromUtf16(old), Utf8FromUtf16(a), Utf8FromUtf16(c)}));
  EXPECT_TRUE(ui.shown.empty());
}

TEST_F(BackgroundLoads, TheStatusLineShowsALoadAndALoadStoppedThereLeavesTheMapShown) {
  const std::u16string old = WriteMap("old.bmp", 30, 20, Rgb(10, 10, 10), oldCalibration);
  Load(old);
  ASSERT_TRUE(Settle());
  EXPECT_FALSE(view->map.mapLoading->Running());
  const std::u16string next = WriteMap("next.bmp", 60, 50, Rgb(0, 0, 200), newCalibration);
  ProgressTask& line = *view->map.mapLoading;
  // The stopped pass comes first because it must leave the old map in place; the second pass then
  // replaces it.
  for (const bool stop : {true, false}) {
    SCOPED_TRACE(stop ? "stopped" : "left to end");
    bool followed = false;
    gate.Hold(Utf8FromUtf16(next));
    Load(next, [&] { followed = true; });
    gate.WaitEntered();
    EXPECT_TRUE(line.Running());
    // Asked while the opening is held, so the request surely arrives before the load can end.
    if (stop) line.RequestCancel();
    gate.Release();
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(line.Running());
    EXPECT_EQ(followed, !stop);
    if (stop) {
      ExpectMap(30, 20, Rgb(10, 10, 10), oldCalibration, old);
    } else {
      ExpectMap(60, 50, Rgb(0, 0, 200), newCalibration, next);
    }
  }
  EXPECT_TRUE(ui.shown.empty());
}

TEST_F(BackgroundLoads, AFailedLoadLeavesTheMapShownAndSaysSo) {
  const std::u16string old = WriteMap("old.bmp", 30, 20, Rgb(10, 10, 10), oldCalibration);
  Load(old);
  ASSERT_TRUE(Settle());
  const std::string damaged = temp.File("damaged.bmp");
  const std::string_view junk = "BM no picture at all";
  ASSERT_TRUE(WriteFileAtomically(
      damaged, std::span(reinterpret_cast<const uint8_t*>(junk.data()), junk.size())));
  // The calibration file is a good one, so the check below would notice if it were taken over
  // without its picture.
  ASSERT_TRUE(WriteFileAtomically(damaged + ".fix", newCalibration.ToBytes()));

  view->mapCommands().LoadMap(Utf16FromUtf8(damaged));
  ASSERT_TRUE(Settle());
  ExpectMap(30, 20, Rgb(10, 10, 10), oldCalibration, old);
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].text, u"読取に失敗しました");
  // As after a failure on the window thread: the new path is named and kept.
  EXPECT_EQ(view->map.mapPath, Utf16FromUtf8(damaged));
  EXPECT_EQ(ReadText(settings, setting::kBmpLast), Utf16FromUtf8(damaged));
}

TEST_F(BackgroundLoads, WithoutMemoryBesideTheMapShownTheLoadTakesItsPlace) {
  FailingAllocator allocator(201);  // every size the background load tries
  ViewServices services = Services();
  services.mapSurfaces = &allocator;
  MakeView(services);
  // Reset after the view is built, so that only the load's own requests are counted.
  allocator.requests = 0;
  const std::u16string c = WriteMap("c.bmp", 60, 50, Rgb(0, 0, 200), newCalibration);
  Load(c);
  ASSERT_TRUE(Settle());
  // The 201 refused requests, then the one that succeeds once the load takes the old map's place.
  EXPECT_EQ(allocator.requests.load(), 202);
  ExpectMap(60, 50, Rgb(0, 0, 200), newCalibration, c);
  EXPECT_TRUE(ui.shown.empty());
}

TEST_F(BackgroundLoads, ALoadEndingWhileTheReferenceDialogIsOpenWaitsForItsAnswer) {
  const std::u16string old = WriteMap("old.bmp", 30, 20, Rgb(10, 10, 10), oldCalibration);
  Load(old);
  ASSERT_TRUE(Settle());
  const std::u16string next = WriteMap("next.bmp", 60, 50, Rgb(0, 0, 200), newCalibration);
  gate.Hold(Utf8FromUtf16(next));
  Load(next);
  gate.WaitEntered();

  // Starts false, so the test also fails if the dialog is not run at all.
  bool shownMeanwhile = false;
  dialogs.referencePoint = [&](ReferencePointDialog& d) {
    // The dialog's own event loop runs the load's end.
    gate.Release();
    // Two openings: the old map's and the held one's.
    EXPECT_TRUE(queue.RunUntil([&] { return gate.Finished() == 2 && queue.Empty(); }));
    shownMeanwhile = view->map.mapSurface.width() == 30 && view->map.calibration == oldCalibration;
    // Only the pixel is typed; 5 and 6 differ from the old point's 0 and 0, so the saved file
    // shows the answer arrived.
    d.SetFieldText(ReferencePointDialog::kPixelX, u"5");
    d.SetFieldText(ReferencePointDialog::kPixelY, u"6");
    return d.Press(ReferencePointDialog::kOkButton).action ==
           ReferencePointDialog::Outcome::Action::CloseOk;
  };
  view->pen.pointedPosition = Point{10, 10};
  view->commands().Execute(command::kHereToRef1);
  EXPECT_TRUE(shownMeanwhile);
  // The answer went to the map it was given on, and to its file.
  const auto written = ReadWholeFile(Utf8FromUtf16(old) + ".fix");
  ASSERT_TRUE(written);
  const Calibration saved = Calibration::FromBytes(*written);
  EXPECT_EQ(saved.ref1.x, 5);
  EXPECT_EQ(saved.ref1.y, 6);
  EXPECT_EQ(saved.ref2, oldCalibration.ref2);

  ASSERT_TRUE(Settle());
  ExpectMap(60, 50, Rgb(0, 0, 200), newCalibration, next);
  const auto untouched = ReadWholeFile(Utf8FromUtf16(next) + ".fix");
  ASSERT_TRUE(untouched);
  // The answer must not have leaked into the new map's file.
  EXPECT_EQ(Calibration::FromBytes(*untouched), newCalibration);
}

// A map with its own georeference goes through the same worker: either kind overtakes the
// other, and the follow-ups (the tile cache's limit, the scroll range, `then`) wait for it.
class GeoAndPictureLoads : public BackgroundLoads {
 protected:
  // `held` is overtaken by `newer` while it is being opened.
  void Overtake(bool tiffHeld) {
    const std::u16string old = WriteMap("old.bmp", 30, 20, Rgb(10, 10, 10), oldCalibration);
    Load(old);
    ASSERT_TRUE(Settle());
    const std::u16string picture = WriteMap("picture.bmp", 60, 50, Rgb(0, 0, 200), newCalibration);
    const std::u16string tiff = WriteTiff("sheet.tif", 80, 40, 128400.0, 502800.0);
    const std::u16string held = tiffHeld ? tiff : picture;
    const std::u16string newer = tiffHeld ? picture : tiff;
    // Changed while the old map is shown; the new limit may take effect only with the GeoTIFF's
    // arrival, which the two checks of limit() bracket.
    WriteInt(settings, setting::kTileCacheMb, 48);
    std::vector<char> thens;
    gate.Hold(Utf8FromUtf16(held));
    Load(held, [&] { thens.push_back('o'); });
    gate.WaitEntered();
    Load(newer, [&] { thens.push_back('n'); });
    // The map shown stays whole and usable meanwhile.
    ExpectMap(30, 20, Rgb(10, 10, 10), oldCalibration, old);
    EXPECT_FALSE(view->map.georeference);
    EXPECT_TRUE(view->commands().State(command::kHereToRef1).enabled);
    EXPECT_NE(view->map.tiles->limit(), size_t{48} << 20);

    gate.Release();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(thens, std::vector<char>{'n'});
    if (tiffHeld) {
      ExpectMap(60, 50, Rgb(0, 0, 200), newCalibration, picture);
      EXPECT_FALSE(view->map.georeference);
      EXPECT_TRUE(view->commands().State(command::kHereToRef1).enabled);
    } else {
      ExpectTiff(80, 40, 128400.0, 502800.0);
      EXPECT_EQ(view->map.documentExtent, (Extent{150, 140}));
      // The setting is in megabytes and the limit in bytes: 48 << 20 is 50331648.
      EXPECT_EQ(view->map.tiles->limit(), size_t{48} << 20);
    }
    EXPECT_TRUE(ui.shown.empty());
  }
};

TEST_F(GeoAndPictureLoads, AGeoTiffOvertakenByAPicture) { Overtake(true); }

TEST_F(GeoAndPictureLoads, APictureOvertakenByAGeoTiff) { Overtake(false); }

TEST_F(BackgroundLoads, AFailedGeoTiffLoadLeavesTheMapShownWithItsGeoreference) {
  const std::u16string old = WriteTiff("old.tif", 80, 40, 128400.0, 502800.0);
  Load(old);
  ASSERT_TRUE(Settle());
  ExpectTiff(80, 40, 128400.0, 502800.0);
  // Kept to show that the failed load leaves this georeference in place, not merely some valid
  // one.
  const auto georeference = view->map.georeference;
  const std::string damaged = temp.File("damaged.tif");
  // Starts like a little-endian TIFF, but no usable header follows.
  const std::string_view junk = "II* no picture at all";
  ASSERT_TRUE(WriteFileAtomically(
      damaged, std::span(reinterpret_cast<const uint8_t*>(junk.data()), junk.size())));

  view->mapCommands().LoadMap(Utf16FromUtf8(damaged));
  ASSERT_TRUE(Settle());
  ExpectTiff(80, 40, 128400.0, 502800.0);
  EXPECT_EQ(view->map.georeference, georeference);
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_TRUE(ui.shown[0].text.starts_with(u"読取に失敗しました\n"))
      << Utf8FromUtf16(ui.shown[0].text);
  // Something must follow the first line of the message; its wording is left open.
  EXPECT_GT(ui.shown[0].text.size(), std::u16string_view(u"読取に失敗しました\n").size());
  EXPECT_EQ(view->map.mapPath, Utf16FromUtf8(damaged));
}

TEST_F(BackgroundLoads, AGeoTiffEndingWhileTheReferenceDialogIsOpenWaitsForItsAnswer) {
  const std::u16string old = WriteMap("old.bmp", 30, 20, Rgb(10, 10, 10), oldCalibration);
  Load(old);
  ASSERT_TRUE(Settle());
  const std::u16string tiff = WriteTiff("sheet.tif", 80, 40, 128400.0, 502800.0);
  gate.Hold(Utf8FromUtf16(tiff));
  Load(tiff);
  gate.WaitEntered();

  bool shownMeanwhile = false;
  dialogs.referencePoint = [&](ReferencePointDialog& d) {
    gate.Release();
    EXPECT_TRUE(queue.RunUntil([&] { return gate.Finished() == 2 && queue.Empty(); }));
    // The old map must be unmixed: neither the new surface nor the new georeference may show while
    // the dialog is open.
    shownMeanwhile = view->map.mapSurface.width() == 30 && !view->map.georeference &&
                     view->map.calibration == oldCalibration;
    d.SetFieldText(ReferencePointDialog::kPixelX, u"5");
    d.SetFieldText(ReferencePointDialog::kPixelY, u"6");
    return d.Press(ReferencePointDialog::kOkButton).action ==
           ReferencePointDialog::Outcome::Action::CloseOk;
  };
  view->pen.pointedPosition = Point{10, 10};
  view->commands().Execute(command::kHereToRef1);
  EXPECT_TRUE(shownMeanwhile);
  const auto written = ReadWholeFile(Utf8FromUtf16(old) + ".fix");
  ASSERT_TRUE(written);
  const Calibration saved = Calibration::FromBytes(*written);
  EXPECT_EQ(saved.ref1.x, 5);
  EXPECT_EQ(saved.ref1.y, 6);
  EXPECT_EQ(saved.ref2, oldCalibration.ref2);

  ASSERT_TRUE(Settle());
  ExpectTiff(80, 40, 128400.0, 502800.0);
  // The GeoTIFF brings its own georeference, so neither the load nor the dialog's answer may
  // create a calibration file beside it.
  EXPECT_FALSE(FileExists(Utf8FromUtf16(tiff) + ".fix"));
  EXPECT_TRUE(ui.shown.empty());
}

}  // namespace
