#include "render/KeptOverlay.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "render/MapRenderer.h"

namespace {

uint64_t BitsOf(double v) {
  uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  return bits;
}

int32_t FirstStep(const MapFrame& frame) { return std::max(frame.trackStart, 0); }
int32_t EndStep(const MapFrame& frame) {
  return std::min(frame.trackCursor, std::clamp(frame.track.trackCount, 0, TrackStore::kCapacity));
}

// The bounds of the map pixels a frame's layer is drawn around.
struct Bounds {
  int64_t left = std::numeric_limits<int64_t>::max(), top = left;
  int64_t right = std::numeric_limits<int64_t>::min(), bottom = right;
  void Add(int64_t x, int64_t y) {
    left = std::min(left, x), right = std::max(right, x);
    top = std::min(top, y), bottom = std::max(bottom, y);
  }
  bool empty() const { return left > right; }
};

}  // namespace

KeptOverlay::IconLook KeptOverlay::IconOf(const ImageView& icon) {
  IconLook look{icon.bits, icon.width, icon.height, icon.stride, 0xcbf29ce484222325ull};
  if (icon.empty()) return look;
  for (int32_t y = 0; y < icon.height; ++y) {
    const uint8_t* row = icon.bits + static_cast<ptrdiff_t>(y) * icon.stride;
    for (int32_t i = 0; i < 3 * icon.width; ++i)
      look.hash = (look.hash ^ row[i]) * 0x100000001b3ull;
  }
  return look;
}

KeptOverlay::Content KeptOverlay::ContentOf(const MapFrame& frame, const Font* font) {
  Content content;
  content.calibration = frame.calibration;
  content.georeferenceSerial = frame.georeference ? frame.georeference->Serial() : 0;
  content.landmarks.assign(frame.landmarks.begin(), frame.landmarks.end());
  content.first = FirstStep(frame);
  content.end = EndStep(frame);
  for (int32_t i = content.first; i < content.end; ++i) {
    const TrackPoint& p = frame.track.points[static_cast<size_t>(i)];
    content.points.push_back(PointLook{BitsOf(p.latitude), BitsOf(p.longitude), p.time});
  }
  content.timeLabels = frame.trackTimeLabels;
  content.dateLabel = frame.dateTimeLabel;
  content.localOffset = frame.clock.LocalMinusUtcSeconds();
  content.font = font;
  content.flag = IconOf(frame.flagIcon.View());
  content.flagPassed = IconOf(frame.flagIconPassed.View());
  content.flagSize = frame.flagIconSize;
  return content;
}

bool KeptOverlay::Shows(const Content& content, const MapFrame& frame, const Font* font) {
  const uint64_t serial = frame.georeference ? frame.georeference->Serial() : 0;
  if (!(content.calibration == frame.calibration) || content.georeferenceSerial != serial ||
      content.font != font || content.timeLabels != frame.trackTimeLabels ||
      content.dateLabel != frame.dateTimeLabel || content.first != FirstStep(frame) ||
      content.end != EndStep(frame) || content.localOffset != frame.clock.LocalMinusUtcSeconds() ||
      !(content.flagSize == frame.flagIconSize) ||
      !std::equal(content.landmarks.begin(), content.landmarks.end(), frame.landmarks.begin(),
                  frame.landmarks.end())) {
    return false;
  }
  for (int32_t i = content.first; i < content.end; ++i) {
    const TrackPoint& p = frame.track.points[static_cast<size_t>(i)];
    const PointLook& look = content.points[static_cast<size_t>(i - content.first)];
    if (look.latitude != BitsOf(p.latitude) || look.longitude != BitsOf(p.longitude) ||
        look.time != p.time) {
      return false;
    }
  }
  return content.flag == IconOf(frame.flagIcon.View()) &&
         content.flagPassed == IconOf(frame.flagIconPassed.View());
}

std::optional<TrackSteps> KeptOverlay::Draw(MapFrame& frame) {
  if (frame.zoomPercent != 100 || !font_ || !drawing_.SetsPixels()) return std::nullopt;
  const Font* font = font_.get();
  if (layer_ && Shows(layer_->content, frame, font)) return Copy(frame);
  if (refused_ && Shows(*refused_, frame, font)) return std::nullopt;
  if (!pending_ || !Shows(*pending_, frame, font)) {
    // Something changed: this frame is drawn as it is, the layer made if the next one is the
    // same.
    layer_.reset();
    refused_.reset();
    pending_ = ContentOf(frame, font);
    return std::nullopt;
  }
  const Content content = std::move(*pending_);
  pending_.reset();
  const Calibration before = frame.calibration;
  layer_ = Make(frame, content);
  if (!layer_) {
    frame.calibration = before;  // as if nothing had been drawn
    refused_ = content;
    return std::nullopt;
  }
  const TrackSteps steps = Copy(frame);
  // A conversion that failed in the drawing marked the calibration invalid: the frames after
  // this one show something else.
  if (!(frame.calibration == before)) layer_.reset();
  return steps;
}

TrackSteps KeptOverlay::Copy(MapFrame& frame) const {
  const Point scroll = DrawnScrollPosition(frame);
  frame.dc.Flush();
  layer_->pixels.Blit(frame.backBuffer.View(), layer_->origin.x - scroll.x,
                      layer_->origin.y - scroll.y);
  TrackSteps steps;
  steps.anyDrawn = layer_->anyDrawn;
  steps.last = Point{layer_->last.x - scroll.x, layer_->last.y - scroll.y};
  steps.labelled = layer_->labelled;
  steps.dateLabelDue = layer_->dateLabelDue;
  return steps;
}

bool KeptOverlay::PrepareScratch(int32_t width, int32_t height) {
  const DibSurface& kept = scratch_[0];
  const bool fits = kept.IsValid() && kept.width() >= width && kept.height() >= height;
  // Kept while it fits and is not far larger than what it is used for.
  const bool wasteful = int64_t{kept.width()} * kept.height() > 4 * int64_t{width} * height;
  if (!fits || wasteful) {
    for (int k = 0; k < 2; ++k) {
      scratchDc_[k].reset();
      if (!scratch_[k].Create(width, height)) {
        scratch_[0].Release();
        scratch_[1].Release();
        return false;
      }
    }
    for (int k = 0; k < 2; ++k) scratchDc_[k] = drawing_.Attach(scratch_[k].View());
    scratchFont_ = nullptr;
  }
  if (scratchFont_ != font_.get()) {
    for (auto& dc : scratchDc_) dc->SelectFont(font_);
    scratchFont_ = font_.get();
  }
  return true;
}

std::optional<KeptOverlay::Layer> KeptOverlay::Make(MapFrame& frame, const Content& content) {
  // The map pixels the layer is drawn around: every track point's and every drawn landmark's,
  // with its range square. Converted on a copy: a failed conversion here must not mark the
  // frame's calibration.
  Calibration calibration = frame.calibration;
  CalibrationGeoreference onCopy(calibration);
  Georeference& georeference = frame.georeference ? *frame.georeference : onCopy;
  Bounds bounds;
  int32_t x = 0, y = 0;
  int32_t widestName = 0;
  for (const Landmark& landmark : frame.landmarks) {
    if (!LandmarkOnMap(landmark) ||
        !georeference.PositionToPixel(landmark.latitude, landmark.longitude, x, y)) {
      continue;
    }
    bounds.Add(x, y);
    int32_t cx = x, cy = y;
    if (georeference.PositionToPixel(landmark.latitude + landmark.range,
                                     landmark.longitude + landmark.range, cx, cy)) {
      bounds.Add(cx, cy);
      bounds.Add(2 * int64_t{x} - cx, 2 * int64_t{y} - cy);
    }
    widestName = std::max(widestName, frame.dc.TextExtent(landmark.name + u" 00:00").width);
  }
  for (int32_t i = content.first; i < content.end; ++i) {
    const TrackPoint& p = frame.track.points[static_cast<size_t>(i)];
    if (georeference.PositionToPixel(p.latitude, p.longitude, x, y)) bounds.Add(x, y);
  }
  Layer layer;
  layer.content = content;
  if (bounds.empty()) return layer;  // nothing of the layer converts: an empty one

  // Around them the marks, flags, names and labels drawn beside the points; what reaches
  // further shows at the scratch's edge and refuses the layer.
  const Extent label = frame.dc.TextExtent(u"00:00 ");
  const int64_t margin =
      16 +
      std::max({int64_t{frame.flagIconSize.width}, int64_t{frame.flagIconSize.height},
                int64_t{widestName}, int64_t{label.width}}) +
      label.height;
  const int64_t left = bounds.left - margin, top = bounds.top - margin;
  const int64_t width = bounds.right - bounds.left + 2 * margin + 1;
  const int64_t height = bounds.bottom - bounds.top + 2 * margin + 1;
  constexpr int64_t kReach = int64_t{1} << 28;  // well inside the pixel limit of the drawing
  if (width * height > kMaxPixels || left < -kReach || top < -kReach || left + width > kReach ||
      top + height > kReach) {
    return std::nullopt;
  }

  if (!PrepareScratch(static_cast<int32_t>(width), static_cast<int32_t>(height))) {
    return std::nullopt;
  }
  // The whole of the scratch pictures is the layer's: one larger than needed costs a little
  // more to fill and compare, and keeps its drawings for the next layer.
  layer.origin = Point{static_cast<int32_t>(left), static_cast<int32_t>(top)};
  const auto frameOn = [&](int k) {
    return MapFrame{.dc = *scratchDc_[k],
                    .backBuffer = scratch_[k],
                    .mapSurface = frame.mapSurface,
                    .calibration = frame.calibration,
                    .clientWidth = scratch_[k].width(),
                    .clientHeight = scratch_[k].height(),
                    .client = Extent{scratch_[k].width(), scratch_[k].height()},
                    .zoomPercent = 100,
                    .scrollPosition = layer.origin,
                    .track = frame.track,
                    .landmarks = frame.landmarks,
                    .receiver = nullptr,
                    .trackStart = frame.trackStart,
                    .trackCursor = frame.trackCursor,
                    .dateTimeLabel = frame.dateTimeLabel,
                    .trackTimeLabels = frame.trackTimeLabels,
                    .framePainted = frame.framePainted,
                    .blinkPhase = frame.blinkPhase,
                    .statusMode = frame.statusMode,
                    .flagIcon = frame.flagIcon,
                    .flagIconPassed = frame.flagIconPassed,
                    .flagIconSize = frame.flagIconSize,
                    .startMarker = frame.startMarker,
                    .endMarker = frame.endMarker,
                    .satelliteIcon = frame.satelliteIcon,
                    .satelliteIconDim = frame.satelliteIconDim,
                    .clock = frame.clock,
                    .cache = frame.cache,
                    .keptOverlay = nullptr,
                    .georeference = frame.georeference};
  };
  // The same drawing over black and over white, from the same calibration.
  const Calibration before = frame.calibration;
  TrackSteps steps;
  for (int k = 0; k < 2; ++k) {
    DibSurface& scratch = scratch_[k];
    std::memset(scratch.bits(), k == 0 ? 0 : 255,
                static_cast<size_t>(scratch.stride()) * static_cast<size_t>(scratch.height()));
    frame.calibration = before;
    MapFrame onScratch = frameOn(k);
    steps = DrawLayerContent(onScratch);
    scratchDc_[k]->Flush();
  }
  std::optional<PixelStamp> pixels =
      PixelStamp::OfPair(static_cast<const DibSurface&>(scratch_[0]).View(),
                         static_cast<const DibSurface&>(scratch_[1]).View(), Point{0, 0});
  if (!pixels) return std::nullopt;
  layer.pixels = std::move(*pixels);
  layer.anyDrawn = steps.anyDrawn;
  layer.last = Point{steps.last.x + layer.origin.x, steps.last.y + layer.origin.y};
  layer.labelled = steps.labelled;
  layer.dateLabelDue = steps.dateLabelDue;
  return layer;
}
