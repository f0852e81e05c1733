#include "render/StatusPanels.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <string>

#include "base/Text.h"
#include "base/UiText.h"
#include "geo/Angles.h"
#include "geo/Coordinates.h"
#include "geo/LocalOffset.h"
#include "render/Arrow.h"
#include "render/ViewMath.h"

namespace {

constexpr Colour kBlack = Rgb(0, 0, 0);
constexpr Colour kWhite = Rgb(255, 255, 255);
constexpr Colour kRed = Rgb(255, 0, 0);

std::u16string StatusLine(const ReceiverState& r, int32_t trackCount) {
  return std::u16string(r.rmcValid.load() ? u"受信中" : u"受信なし") + u" " +
         FormatInt(r.status.load()) + u" Q:" + FormatInt(r.quality.load()) + u" TPNT=" +
         FormatInt(trackCount);
}

std::u16string TimeLine(const ReceiverState& r, const Clock& clock) {
  CalendarTime time = r.fixTime.load();
  AddLocalOffset(time, clock);
  const std::tm local = LocalBrokenDown(time);
  return FormatInt(local.tm_year + 1900, 4, true) + u"年" + FormatInt(local.tm_mon + 1, 2, true) +
         u"月" + FormatInt(local.tm_mday, 2, true) + u"日 " + FormatInt(local.tm_hour, 2, true) +
         u"時" + FormatInt(local.tm_min, 2, true) + u"分" + FormatInt(local.tm_sec, 2, true) +
         u"秒";
}

std::u16string AngleLine(const char16_t* label, int32_t deg, int32_t min, double sec) {
  return std::u16string(label) + FormatInt(deg, 3) + u"度" + FormatInt(min, 2) + u"分" +
         FormatFixed(sec, 5, 3) + u"秒";
}

std::u16string MotionLine(const ReceiverState& r) {
  return u"高度 " + FormatFixed(r.altitude.load(), 7, 3) + u"M  速度：" +
         FormatFixed(r.speedKnots.load() * 1.852, 6, 3) + u"km/h  方向:" +
         FormatFixed(r.course.load(), 6, 3);
}

std::u16string FixModeLine(const ReceiverState& r) {
  std::u16string line = u"GSA Mode:" + FormatInt(r.fixMode.load()) + u" Num:";
  for (int i = 0; i < 7; ++i) {
    if (i > 0) line += u",";
    line += FormatInt(r.usedPrn[static_cast<size_t>(i)].load());
  }
  return line;
}

// Whether the table shows satellites of a system other than GPS: then every number gets its
// system's letter. A GPS-only receiver's numbers stay bare.
bool OtherSystemsInView(const ReceiverState& r, int32_t rows) {
  for (int32_t i = 0; i < rows; ++i) {
    const GnssSystem system = r.satelliteSystem[static_cast<size_t>(i)].load();
    if (system != GnssSystem::kGps && system != GnssSystem::kUnknown) return true;
  }
  return false;
}

// "R" for a GLONASS satellite, "G" for a GPS one beside other systems, nothing otherwise.
std::u16string SystemPrefix(const ReceiverState& r, size_t i, bool lettered) {
  const GnssSystem system = r.satelliteSystem[i].load();
  const char letter = SystemLetter(system);
  if (letter == '\0' || (system == GnssSystem::kGps && !lettered)) return u"";
  return std::u16string(1, static_cast<char16_t>(letter));
}

std::u16string SatelliteLine(const ReceiverState& r, size_t i, bool lettered) {
  return u"GSV " + SystemPrefix(r, i, lettered) + FormatInt(r.prn[i].load(), 3) + u" " +
         FormatInt(r.elevation[i].load(), 3) + u" " + FormatInt(r.azimuth[i].load(), 3) + u" " +
         FormatInt(r.snr[i].load(), 3);
}

// The sky plot's horizon radius, which the north arrow's length repeats: as wide as the
// smaller of the client's width and height allows, so that a landscape window shows the
// circles whole (on a portrait window it is the width, as on the device). A window too
// small for any circle gets none rather than one turned inside out.
int32_t HorizonRadius(Extent client) {
  return std::max(0, std::min(client.width, client.height) / 2 - 10);
}

}  // namespace

int32_t SignalLevel(int32_t snr) {
  // A corrupt negative value reads as no signal rather than as a colour out of range.
  int64_t c = static_cast<int64_t>(snr) * 255 / 50;
  if (c > 255) c = 255;
  if (c < 0) c = 0;
  return static_cast<int32_t>(c);
}

Colour SignalColour(int32_t snr) {
  int32_t c = SignalLevel(snr);
  return Rgb(static_cast<uint8_t>(255 - c), 64, static_cast<uint8_t>(c));
}

double PlotDirection(double azimuth, double course) {
  double a = azimuth - course;
  // Repeated subtraction of 360 while above 360, done in one step so that a huge course
  // from a corrupt sentence cannot stall the frame; not-a-number stays as it is.
  if (a > 360.0) {
    a = std::fmod(a, 360.0);
    if (a <= 0.0) a += 360.0;
  }
  return a;
}

void DrawStatusPanels(StatusPanelView& view) {
  if (view.receiver == nullptr) {
    view.dc.TextOut(0, 0, UiText(u"開始していません"));
    return;
  }
  DrawNorthArrow(view);
  DrawStatusText(view);
}

void DrawNorthArrow(StatusPanelView& view) {
  const int32_t w = view.client.width / 2;
  const int32_t h = view.client.height / 2;
  Pen previous = view.dc.SelectPen(Pen{3, kRed});
  DrawArrow(view.dc, 360.0 - view.receiver->course.load(), w, h, HorizonRadius(view.client));
  view.dc.SelectPen(previous);
}

void DrawStatusText(StatusPanelView& view) {
  if (!view.framePainted) return;
  view.framePainted = false;
  DrawingContext& dc = view.dc;
  ReceiverState& r = *view.receiver;
  dc.SetBackground(Background::Transparent);
  const int32_t h = dc.TextExtent(u"W").height;
  if (r.status.load() < 0) {
    dc.TextOut(0, 0, UiText(u"レシーバと通信できません"));
    // Which device it was, so that a wrong choice is seen without opening the about box.
    if (!view.receiverName.empty()) dc.TextOut(0, h, u"（" + view.receiverName + u"）");
    return;
  }
  dc.TextOut(0, 0, UiText(StatusLine(r, view.trackCount)));
  DrawSkyPlot(view);
  dc.TextOut(0, h, UiText(TimeLine(r, view.clock)));
  const CoordinateFormat format = CoordinateFormatFromInt(view.coordinateFormat);
  if (format == CoordinateFormat::Dms) {
    dc.TextOut(0, 2 * h,
               UiText(AngleLine(u"緯度 ", r.latDeg.load(), r.latMin.load(), r.latSec.load())));
    dc.TextOut(0, 3 * h,
               UiText(AngleLine(u"経度 ", r.lonDeg.load(), r.lonMin.load(), r.lonSec.load())));
  } else {
    const PositionLines lines = FormatPositionLines(
        format, JoinDms(r.latDeg.load(), r.latMin.load(), r.latSec.load()),
        JoinDms(r.lonDeg.load(), r.lonMin.load(), r.lonSec.load()), view.jprSystem);
    dc.TextOut(0, 2 * h, UiText(lines.first));
    dc.TextOut(0, 3 * h, UiText(lines.second));
  }
  if (view.restartUnscheduled) dc.TextOut(0, 4 * h, UiText(u"再起動を予約できません"));
  if (view.statusMode > 0) dc.TextOut(0, 5 * h, UiText(MotionLine(r)));
  if (view.statusMode > 1) {
    dc.TextOut(0, 6 * h, FixModeLine(r));
    const int32_t rows = r.SatelliteRows();
    const bool lettered = OtherSystemsInView(r, rows);
    for (int32_t i = 0; i < rows; ++i) {
      const int32_t y = 7 * h + i * h;
      const std::u16string line = SatelliteLine(r, static_cast<size_t>(i), lettered);
      // A white outline keeps the lines readable over the sky plot.
      dc.SetTextColour(kWhite);
      dc.TextOut(0, y - 1, line);
      dc.TextOut(0, y, line);
      dc.TextOut(2, y, line);
      dc.TextOut(2, y + 1, line);
      dc.SetTextColour(kBlack);
      dc.TextOut(1, y, line);
    }
  }
  const int32_t bottom = view.client.height;
  // With the raw data, how many sentences the line damaged (bad checksum, cut short, noise).
  const int32_t dropped = r.droppedSentences.load();
  if (view.statusMode > 1 && dropped > 0) {
    dc.TextOut(0, bottom - 3 * h, UiText(u"不正な文を破棄: " + FormatInt(dropped)));
  }
  dc.TextOut(0, bottom - 2 * h, WidenBytes(r.LastGgaText()));
  dc.TextOut(0, bottom - h, WidenBytes(r.LastRmcText()));
}

void DrawSkyPlot(StatusPanelView& view) {
  DrawingContext& dc = view.dc;
  ReceiverState& r = *view.receiver;
  const int32_t cx = view.client.width / 2;
  const int32_t cy = view.client.height / 2;
  const int32_t radius = HorizonRadius(view.client);

  Pen previousPen = dc.SelectPen(Pen{1, Rgb(128, 128, 128)});
  dc.Ellipse(Rect{cx - 5, cy - 5, cx + 6, cy + 6});  // the zenith, in the current brush
  Brush previousBrush = dc.SelectBrush(Brush::Hollow());
  dc.Ellipse(Rect{cx - radius, cy - radius, cx + radius + 1, cy + radius + 1});
  const int32_t r15 = radius * 75 / 90;  // 15 degrees above the horizon
  dc.Ellipse(Rect{cx - r15, cy - r15, cx + r15 + 1, cy + r15 + 1});

  dc.SelectPen(Pen{1, kWhite});
  const double course = r.course.load();
  const int32_t rows = r.SatelliteRows();
  const bool lettered = OtherSystemsInView(r, rows);
  for (int32_t i = 0; i < rows; ++i) {
    const size_t k = static_cast<size_t>(i);
    const int32_t level = SignalLevel(r.snr[k].load());
    const Colour signal = SignalColour(r.snr[k].load());
    Brush outer = dc.SelectBrush(Brush::Solid(signal));
    Colour outerText = dc.SetTextColour(signal);

    const double a = PlotDirection(r.azimuth[k].load(), course) * kRadiansPerDegree;
    const int64_t distance =
        (90 - static_cast<int64_t>(r.elevation[k].load())) * radius / 90;  // zenith at 0
    const int32_t sx = cx + TruncateToPixel(static_cast<double>(distance) * std::sin(a));
    const int32_t sy = cy - TruncateToPixel(static_cast<double>(distance) * std::cos(a));

    dc.Ellipse(Rect{sx - 3, sy - 4, sx + 4, sy + 5});
    const Picture& icon = level != 0 ? view.satelliteIcon : view.satelliteIconDim;
    dc.TransparentImage(sx - 7, sy - 7, 16, 16, icon.View(), kBlack);

    const std::u16string number = SystemPrefix(r, k, lettered) + FormatInt(r.prn[k].load());
    dc.SetTextColour(kWhite);
    dc.TextOut(sx + 2, sy + 3, number);
    dc.TextOut(sx + 3, sy + 2, number);
    dc.TextOut(sx + 4, sy + 3, number);
    dc.TextOut(sx + 3, sy + 4, number);
    dc.SetTextColour(signal);
    dc.TextOut(sx + 3, sy + 3, number);

    dc.SelectBrush(outer);
    dc.SetTextColour(outerText);
  }
  dc.SelectBrush(previousBrush);
  dc.SelectPen(previousPen);
}

bool DrawReceiverMessage(StatusPanelView& view) {
  view.blinkPhase = !view.blinkPhase;
  DrawingContext& dc = view.dc;
  ReceiverState& r = *view.receiver;
  Colour previous = dc.SetTextColour(kRed);
  const char16_t* message = nullptr;
  const int32_t status = r.status.load();
  if (status < 0) {
    message = view.blinkPhase ? u"☆☆☆ レシーバと通信準備中です。☆☆☆" : u"☆☆☆　☆☆☆☆☆　☆☆☆";
  } else if (status == 0 && !r.rmcValid.load()) {
    if (view.blinkPhase) {
      DrawSkyPlot(view);
      message = u"衛星を捕捉中です。";
    } else {
      message = u"衛星位置を計算しています。";
    }
  }
  if (message != nullptr) {
    dc.SetBackground(Background::Opaque);
    dc.TextOut(0, 0, UiText(message));
  }
  dc.SetTextColour(previous);
  return message != nullptr;
}
