// The profile of a million points redrawn at 1920 pixels wide with the real Qt drawing calls,
// as the window redraws it when the pointer moves: one pass over the points into the pixel
// columns, two short lines a column. Beside it, the reference of drawing every point.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cmath>
#include <memory>
#include <vector>

#include "MillionPointWalk.h"
#include "maps/DibSurface.h"
#include "platform/QtDrawingContext.h"
#include "render/TrackProfile.h"

namespace {

constexpr int32_t kWidth = 1920, kHeight = 400;

void EnsureApplication() {
  if (QCoreApplication::instance() != nullptr) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "bench_track_profile";
  static char* argv[] = {name, nullptr};
  new QGuiApplication(argc, argv);  // lives for the rest of the run
}

struct Canvas {
  Canvas() {
    EnsureApplication();
    surface.Create(kWidth, kHeight);
    dc = drawing.Attach(surface.View());
    font = drawing.CreateFont(kProfileFontFace, kProfileFontPoints);
  }
  DibSurface surface;
  QtDrawingContextFactory drawing;
  std::unique_ptr<DrawingContext> dc;
  std::shared_ptr<const Font> font;
};

void BM_ProfileRedraw1MAt1920(benchmark::State& state) {
  Canvas canvas;
  std::vector<size_t> starts{kWalkPoints / 2};
  TrackProfile profile(MillionPointWalk(), starts);
  profile.axis = state.range(0) ? TrackProfile::Axis::Time : TrackProfile::Axis::Distance;
  size_t mark = 0;
  for (auto _ : state) {
    profile.mark = mark;
    mark = (mark + 4999) % kWalkPoints;
    profile.Draw(*canvas.dc, canvas.font, kWidth, kHeight);
    canvas.dc->Flush();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kWalkPoints));
}
BENCHMARK(BM_ProfileRedraw1MAt1920)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Once per opened track: distances, speeds and the speed scale.
void BM_ProfilePrepare1M(benchmark::State& state) {
  for (auto _ : state) {
    TrackProfile profile(MillionPointWalk(), {});
    benchmark::DoNotOptimize(profile.size());
  }
}
BENCHMARK(BM_ProfilePrepare1M)->Unit(benchmark::kMillisecond);

// The reference: one line to every point, what the columns replace.
void BM_EveryPointPolyline1MAt1920(benchmark::State& state) {
  Canvas canvas;
  const auto& points = MillionPointWalk();
  for (auto _ : state) {
    canvas.dc->FillRect(Rect{0, 0, kWidth, kHeight}, Rgb(255, 255, 255));
    canvas.dc->SelectPen(Pen{1, Rgb(46, 125, 50)});
    canvas.dc->MoveTo(0, kHeight - static_cast<int32_t>(points[0].altitude / 2));
    for (size_t i = 1; i < points.size(); ++i) {
      canvas.dc->LineTo(static_cast<int32_t>(i * (kWidth - 1) / kWalkPoints),
                        kHeight - static_cast<int32_t>(points[i].altitude / 2));
    }
    canvas.dc->Flush();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kWalkPoints));
}
BENCHMARK(BM_EveryPointPolyline1MAt1920)->Unit(benchmark::kMillisecond);

}  // namespace
