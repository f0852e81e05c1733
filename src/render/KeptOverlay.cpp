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
int32_t EndStep(const MapFrame& frame) { return std::min(frame.trackCursor, frame.track.Count()); }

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

// Passes a drawing on to a context and notes every colour it can set and, row by row, the
// columns it can reach, so that a layer drawn once over a grey key no drawing uses is told
// apart from it by reading only where it drew. The columns are a generous bound of each
// call's pixels (a pen's width, a glyph reaching out of its advance, an outline).
class PaletteNotingContext final : public DrawingContext {
 public:
  PaletteNotingContext(DrawingContext& dc, int32_t width, int32_t height)
      : dc_(dc),
        width_(width),
        height_(std::max(height, 0)),
        bands_(static_cast<size_t>((height_ + kBand - 1) / kBand)) {
    // What the context holds now: every Select/Set returns what it replaced.
    pen_ = dc_.SelectPen(Pen{});
    dc_.SelectPen(pen_);
    brush_ = dc_.SelectBrush(Brush{});
    dc_.SelectBrush(brush_);
    text_ = dc_.SetTextColour(0);
    dc_.SetTextColour(text_);
    background_ = dc_.SetBackground(Background::Transparent);
    dc_.SetBackground(background_);
  }
  const std::vector<Colour>& palette() const { return palette_; }
  // The columns each row may have been drawn on.
  std::vector<PixelStamp::RowSpan> rows() const {
    std::vector<PixelStamp::RowSpan> rows(static_cast<size_t>(height_));
    for (int32_t y = 0; y < height_; ++y) rows[static_cast<size_t>(y)] = bands_[y / kBand];
    return rows;
  }

  Pen SelectPen(const Pen& pen) override {
    pen_ = pen;
    return dc_.SelectPen(pen);
  }
  Brush SelectBrush(const Brush& brush) override {
    brush_ = brush;
    return dc_.SelectBrush(brush);
  }
  Colour SetTextColour(Colour colour) override {
    text_ = colour;
    return dc_.SetTextColour(colour);
  }
  Background SetBackground(Background mode) override {
    background_ = mode;
    return dc_.SetBackground(mode);
  }
  std::shared_ptr<const Font> SelectFont(std::shared_ptr<const Font> font) override {
    return dc_.SelectFont(std::move(font));
  }
  void MoveTo(int32_t x, int32_t y) override {
    at_ = Point{x, y};
    placed_ = true;
    dc_.MoveTo(x, y);
  }
  void LineTo(int32_t x, int32_t y) override {
    Note(pen_.colour);
    ReachLine(x, y);
    dc_.LineTo(x, y);
  }
  void Ellipse(const Rect& r) override {
    NoteShape(r);
    dc_.Ellipse(r);
  }
  void Rectangle(const Rect& r) override {
    NoteShape(r);
    dc_.Rectangle(r);
  }
  void FillRect(const Rect& r, Colour colour) override {
    Note(colour);
    Reach(r.left, r.top, r.right, r.bottom, 2);
    dc_.FillRect(r, colour);
  }
  void LineToWithMark(int32_t x, int32_t y, const Rect& mark) override {
    ReachLine(x, y);
    NoteShape(mark);
    dc_.LineToWithMark(x, y, mark);
  }
  void TextOut(int32_t x, int32_t y, std::u16string_view text) override {
    NoteText(x, y, text, 0);
    dc_.TextOut(x, y, text);
  }
  Extent TextExtent(std::u16string_view text) override { return dc_.TextExtent(text); }
  void OutlinedTextOut(int32_t x, int32_t y, std::u16string_view text, Colour outline) override {
    NoteText(x, y, text, 1);
    Note(outline);
    dc_.OutlinedTextOut(x, y, text, outline);
  }
  void TransparentImage(int32_t x, int32_t y, int32_t width, int32_t height, const ImageView& image,
                        Colour key) override {
    const int32_t w = std::min(width, image.width), h = std::min(height, image.height);
    NoteImage(image, w, h, key);
    Reach(x, y, int64_t{x} + std::max(w, 0), int64_t{y} + std::max(h, 0), 2);
    dc_.TransparentImage(x, y, width, height, image, key);
  }
  void Flush() override { dc_.Flush(); }

 private:
  struct NotedImage {
    const uint8_t* bits;
    int32_t width, height;
    Colour key;
    friend bool operator==(const NotedImage&, const NotedImage&) = default;
  };
  void Note(Colour colour) {
    colour &= 0xffffff;
    if (colour == last_) return;
    if (std::find(palette_.begin(), palette_.end(), colour) == palette_.end()) {
      palette_.push_back(colour);
    }
    last_ = colour;
  }
  void NoteShape(const Rect& r) {
    Note(pen_.colour);
    if (!brush_.hollow) Note(brush_.colour);
    Reach(r.left, r.top, r.right, r.bottom, int64_t{std::max(pen_.width, 1)} + 2);
  }
  void NoteText(int32_t x, int32_t y, std::u16string_view text, int32_t outline) {
    Note(text_);
    if (background_ == Background::Opaque) Note(Rgb(255, 255, 255));  // the box behind it
    const Extent extent = dc_.TextExtent(text);
    // A glyph may reach out of its advance and its line's height by a part of the height.
    const int64_t grow = int64_t{std::max(extent.height, 0)} + 2 + outline;
    Reach(x, y, int64_t{x} + std::max(extent.width, 0), int64_t{y} + std::max(extent.height, 0),
          grow);
  }
  void ReachLine(int32_t x, int32_t y) {
    const int64_t grow = int64_t{std::max(pen_.width, 1)} + 2;
    if (!placed_) {
      Reach(0, 0, width_, height_, 0);  // from anywhere
    } else {
      Reach(std::min(at_.x, x), std::min(at_.y, y), int64_t{std::max(at_.x, x)} + 1,
            int64_t{std::max(at_.y, y)} + 1, grow);
    }
    at_ = Point{x, y};
    placed_ = true;
  }
  // Columns left <= x < right of rows top <= y < bottom, each side grown by grow; noted for
  // bands of rows, a few per call.
  void Reach(int64_t left, int64_t top, int64_t right, int64_t bottom, int64_t grow) {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    left = std::max<int64_t>(left - grow, 0);
    right = std::min<int64_t>(right + grow, width_);
    top = std::max<int64_t>(top - grow, 0);
    bottom = std::min<int64_t>(bottom + grow, height_);
    if (left >= right || top >= bottom) return;
    const auto from = static_cast<int32_t>(left), to = static_cast<int32_t>(right);
    for (int64_t band = top / kBand; band <= (bottom - 1) / kBand; ++band) {
      PixelStamp::RowSpan& row = bands_[static_cast<size_t>(band)];
      if (row.from >= row.to) {
        row = PixelStamp::RowSpan{from, to};
      } else {
        row.from = std::min(row.from, from);
        row.to = std::max(row.to, to);
      }
    }
  }
  void NoteImage(const ImageView& image, int32_t width, int32_t height, Colour key) {
    if (image.empty() || width <= 0 || height <= 0) return;
    const NotedImage noted{image.bits, width, height, key & 0xffffff};
    if (std::find(images_.begin(), images_.end(), noted) != images_.end()) return;
    images_.push_back(noted);
    for (int32_t y = 0; y < height; ++y) {
      const uint8_t* row = image.bits + static_cast<ptrdiff_t>(y) * image.stride;
      for (int32_t x = 0; x < width; ++x) {
        const Colour c = Rgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
        if (c != noted.key) Note(c);
      }
    }
  }

  static constexpr int32_t kBand = 8;
  DrawingContext& dc_;
  int32_t width_, height_;
  std::vector<PixelStamp::RowSpan> bands_;
  Point at_;
  bool placed_ = false;  // whether at_ is the context's position
  Pen pen_;
  Brush brush_;
  Colour text_ = 0;
  Background background_ = Background::Transparent;
  std::vector<Colour> palette_;
  Colour last_ = 0xffffffff;  // no colour
  std::vector<NotedImage> images_;
};

// Greys a layer may be drawn over, tried in turn: the first its last drawing did not use.
constexpr uint8_t kKeyGreys[] = {0x5a, 0xa5, 0x3c, 0xc3, 0x69, 0x96};

bool Uses(const std::vector<Colour>& palette, uint8_t grey) {
  return std::find(palette.begin(), palette.end(), Rgb(grey, grey, grey)) != palette.end();
}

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

KeptOverlay::Content KeptOverlay::ContentOf(Kind kind, const MapFrame& frame, const Font* font) {
  Content content;
  content.calibration = frame.calibration;
  content.georeferenceSerial = frame.georeference ? frame.georeference->Serial() : 0;
  content.localOffset = frame.clock.LocalMinusUtcSeconds();
  content.font = font;
  if (kind == Kind::kLandmarks) {
    content.landmarks.assign(frame.landmarks.begin(), frame.landmarks.end());
    content.flag = IconOf(frame.flagIcon.View());
    content.flagPassed = IconOf(frame.flagIconPassed.View());
    content.flagSize = frame.flagIconSize;
    return content;
  }
  content.first = FirstStep(frame);
  content.end = EndStep(frame);
  content.points.reserve(static_cast<size_t>(std::max(content.end - content.first, 0)));
  for (int32_t i = content.first; i < content.end; ++i) {
    const TrackPoint& p = frame.track.points[static_cast<size_t>(i)];
    content.points.push_back(PointLook{BitsOf(p.latitude), BitsOf(p.longitude), p.time});
  }
  content.segments = frame.track.segments;
  content.timeLabels = frame.trackTimeLabels;
  content.dateLabel = frame.dateTimeLabel;
  return content;
}

bool KeptOverlay::Shows(Kind kind, const Content& content, const MapFrame& frame,
                        const Font* font) {
  const uint64_t serial = frame.georeference ? frame.georeference->Serial() : 0;
  if (!(content.calibration == frame.calibration) || content.georeferenceSerial != serial ||
      content.font != font || content.localOffset != frame.clock.LocalMinusUtcSeconds()) {
    return false;
  }
  if (kind == Kind::kLandmarks) {
    return content.flagSize == frame.flagIconSize &&
           std::equal(content.landmarks.begin(), content.landmarks.end(), frame.landmarks.begin(),
                      frame.landmarks.end()) &&
           content.flag == IconOf(frame.flagIcon.View()) &&
           content.flagPassed == IconOf(frame.flagIconPassed.View());
  }
  if (content.timeLabels != frame.trackTimeLabels || content.dateLabel != frame.dateTimeLabel ||
      content.first != FirstStep(frame) || content.end != EndStep(frame) ||
      content.segments != frame.track.segments) {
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
  return true;
}

int KeptOverlay::StillFramesFor(Kind kind) {
  // The steps' layer pays at its second frame. The landmarks are few and quick to draw, and
  // their layer spans the map between them: it is made only once they have held still a
  // while, so that landmarks edited frame after frame never pay for one.
  return kind == Kind::kLandmarks ? kLandmarkStillFrames : 2;
}

std::optional<TrackSteps> KeptOverlay::Draw(MapFrame& frame) {
  if (frame.zoomPercent != 100 || !font_ || !drawing_.SetsPixels()) return std::nullopt;
  DrawPart(landmarks_, frame);
  return DrawPart(steps_, frame);
}

TrackSteps KeptOverlay::DrawPart(Part& part, MapFrame& frame) {
  const Font* font = font_.get();
  if (part.layer && Shows(part.kind, part.layer->content, frame, font)) {
    ++part.layerFrames;
    return Copy(*part.layer, frame);
  }
  if (part.refused && Shows(part.kind, *part.refused, frame, font)) {
    return DrawDirectly(part.kind, frame);
  }
  if (!part.pending || !Shows(part.kind, *part.pending, frame, font)) {
    // Something changed: the part is drawn as it is, its layer made once it holds still;
    // steps that held still until now make theirs at once.
    const bool heldStill = part.layer && part.layerFrames >= 2;
    part.layer.reset();
    part.refused.reset();
    part.pending = ContentOf(part.kind, frame, font);
    part.stillFrames = 1;
    if (!(heldStill && part.kind == Kind::kSteps)) return DrawDirectly(part.kind, frame);
  } else if (++part.stillFrames < StillFramesFor(part.kind)) {
    return DrawDirectly(part.kind, frame);
  }
  Content content = std::move(*part.pending);
  part.pending.reset();
  const Calibration before = frame.calibration;
  part.layer = Make(part, frame, content);
  if (!part.layer) {
    frame.calibration = before;  // as if nothing had been drawn
    part.refused = std::move(content);
    return DrawDirectly(part.kind, frame);
  }
  part.layerFrames = 1;
  const TrackSteps steps = Copy(*part.layer, frame);
  // A conversion that failed in the drawing marked the calibration invalid: the frames after
  // this one show something else.
  if (!(frame.calibration == before)) part.layer.reset();
  return steps;
}

TrackSteps KeptOverlay::DrawDirectly(Kind kind, MapFrame& frame) {
  if (kind == Kind::kSteps) return DrawLayerSteps(frame);
  DrawLandmarkLayer(frame);
  return TrackSteps{};
}

TrackSteps KeptOverlay::Copy(const Layer& layer, MapFrame& frame) {
  const Point scroll = DrawnScrollPosition(frame);
  frame.dc.Flush();
  layer.pixels->Blit(frame.backBuffer.View(), layer.origin.x - scroll.x, layer.origin.y - scroll.y);
  TrackSteps steps;
  steps.anyDrawn = layer.anyDrawn;
  steps.last = Point{layer.last.x - scroll.x, layer.last.y - scroll.y};
  steps.labelled = layer.labelled;
  steps.dateLabelDue = layer.dateLabelDue;
  return steps;
}

bool KeptOverlay::PrepareScratch(Part& part, int32_t width, int32_t height) {
  const DibSurface& kept = part.scratch[0];
  const bool fits = kept.IsValid() && kept.width() >= width && kept.height() >= height;
  // Kept while it fits and is not far larger than what it is used for.
  const bool wasteful = int64_t{kept.width()} * kept.height() > 4 * int64_t{width} * height;
  if (!fits || wasteful) {
    for (int k = 0; k < 2; ++k) {
      part.scratchDc[k].reset();
      if (!part.scratch[k].Create(width, height)) {
        part.scratch[0].Release();
        part.scratch[1].Release();
        return false;
      }
    }
    for (int k = 0; k < 2; ++k) part.scratchDc[k] = drawing_.Attach(part.scratch[k].View());
    part.scratchFont = nullptr;
    for (auto& stamp : part.onScratch) stamp.reset();
  }
  if (part.scratchFont != font_.get()) {
    for (auto& dc : part.scratchDc) dc->SelectFont(font_);
    part.scratchFont = font_.get();
  }
  return true;
}

std::optional<KeptOverlay::Layer> KeptOverlay::Make(Part& part, MapFrame& frame, Content& content) {
  // The map pixels the layer is drawn around: every drawn landmark's, with its range square,
  // or every track point's. Converted on a copy: a failed conversion here must not mark the
  // frame's calibration.
  Calibration calibration = frame.calibration;
  CalibrationGeoreference onCopy(calibration);
  Georeference& georeference = frame.georeference ? *frame.georeference : onCopy;
  Bounds bounds;
  int32_t x = 0, y = 0;
  int32_t widestName = 0;
  if (part.kind == Kind::kLandmarks) {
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
  } else {
    for (int32_t i = content.first; i < content.end; ++i) {
      const TrackPoint& p = frame.track.points[static_cast<size_t>(i)];
      if (georeference.PositionToPixel(p.latitude, p.longitude, x, y)) bounds.Add(x, y);
    }
  }
  Layer layer;
  layer.pixels = std::make_shared<const PixelStamp>();
  if (bounds.empty()) {  // nothing of the part converts: an empty layer
    layer.content = std::move(content);
    return layer;
  }

  // Around them the marks, flags, names and labels drawn beside the points; what reaches
  // further shows at the scratch's edge and refuses the layer.
  const Extent label = frame.dc.TextExtent(u"00:00 ");
  const int64_t beside = part.kind == Kind::kLandmarks
                             ? std::max({int64_t{frame.flagIconSize.width},
                                         int64_t{frame.flagIconSize.height}, int64_t{widestName}})
                             : int64_t{label.width};
  const int64_t margin = 16 + beside + label.height;
  const int64_t left = bounds.left - margin, top = bounds.top - margin;
  const int64_t width = bounds.right - bounds.left + 2 * margin + 1;
  const int64_t height = bounds.bottom - bounds.top + 2 * margin + 1;
  constexpr int64_t kReach = int64_t{1} << 28;  // well inside the pixel limit of the drawing
  if (width * height > kMaxPixels || left < -kReach || top < -kReach || left + width > kReach ||
      top + height > kReach) {
    return std::nullopt;
  }

  if (!PrepareScratch(part, static_cast<int32_t>(width), static_cast<int32_t>(height))) {
    return std::nullopt;
  }
  // The whole of the scratch pictures is the layer's: one larger than needed costs a little
  // more to fill and compare, and keeps its drawings for the next layer.
  layer.origin = Point{static_cast<int32_t>(left), static_cast<int32_t>(top)};
  const auto frameOn = [&](int k, DrawingContext& dc) {
    return MapFrame{.dc = dc,
                    .backBuffer = part.scratch[k],
                    .mapSurface = frame.mapSurface,
                    .calibration = frame.calibration,
                    .clientWidth = part.scratch[k].width(),
                    .clientHeight = part.scratch[k].height(),
                    .client = Extent{part.scratch[k].width(), part.scratch[k].height()},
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
  // The drawing once over a grey key it does not use, or where that cannot tell what it set,
  // over black and over white; from the same calibration each time.
  const Calibration before = frame.calibration;
  const auto drawOn = [&](int k, uint8_t background, DrawingContext& dc) {
    DibSurface& scratch = part.scratch[k];
    if (part.onScratch[k] && part.scratchBackground[k] == background) {
      // Only what the last drawing set differs from the background.
      part.onScratch[k]->Fill(scratch.View(), background);
    } else {
      std::memset(scratch.bits(), background,
                  static_cast<size_t>(scratch.stride()) * static_cast<size_t>(scratch.height()));
    }
    part.onScratch[k].reset();
    part.scratchBackground[k] = background;
    frame.calibration = before;
    MapFrame onScratch = frameOn(k, dc);
    const TrackSteps drawn = DrawDirectly(part.kind, onScratch);
    dc.Flush();
    return drawn;
  };
  const auto scratchView = [&](int k) {
    return static_cast<const DibSurface&>(part.scratch[k]).View();
  };
  TrackSteps steps;
  std::optional<PixelStamp> pixels;
  bool pair = true;
  const auto* key = std::find_if(std::begin(kKeyGreys), std::end(kKeyGreys),
                                 [&](uint8_t grey) { return !Uses(part.palette, grey); });
  if (key != std::end(kKeyGreys)) {
    PaletteNotingContext noting(*part.scratchDc[0], part.scratch[0].width(),
                                part.scratch[0].height());
    steps = drawOn(0, *key, noting);
    part.palette = noting.palette();
    if (!Uses(part.palette, *key)) {
      bool unlisted = false;
      pixels = PixelStamp::OfKeyed(scratchView(0), *key, part.palette, noting.rows(), unlisted);
      pair = unlisted;
    }
  }
  if (pair) {
    for (int k = 0; k < 2; ++k) steps = drawOn(k, k == 0 ? 0 : 255, *part.scratchDc[k]);
    pixels = PixelStamp::OfPair(scratchView(0), scratchView(1), Point{0, 0});
  }
  if (!pixels) return std::nullopt;
  layer.content = std::move(content);
  layer.pixels = std::make_shared<const PixelStamp>(std::move(*pixels));
  part.onScratch[0] = layer.pixels;
  if (pair) part.onScratch[1] = layer.pixels;
  layer.anyDrawn = steps.anyDrawn;
  layer.last = Point{steps.last.x + layer.origin.x, steps.last.y + layer.origin.y};
  layer.labelled = steps.labelled;
  layer.dateLabelDue = steps.dateLabelDue;
  return layer;
}
