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
  // passOn false: the drawing is noted only, nothing drawn.
  PaletteNotingContext(DrawingContext& dc, int32_t width, int32_t height, bool passOn = true)
      : dc_(dc),
        passOn_(passOn),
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
  // The pixels the calls since the last TakeBox may have drawn on, unclipped; empty: none.
  Rect TakeBox() { return Take(box_); }
  // The same of the texts alone.
  Rect TakeTextBox() { return Take(textBox_); }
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
    if (passOn_) dc_.MoveTo(x, y);
  }
  void LineTo(int32_t x, int32_t y) override {
    Note(pen_.colour);
    ReachLine(x, y);
    if (passOn_) dc_.LineTo(x, y);
  }
  void Ellipse(const Rect& r) override {
    NoteShape(r);
    if (passOn_) dc_.Ellipse(r);
  }
  void Rectangle(const Rect& r) override {
    NoteShape(r);
    if (passOn_) dc_.Rectangle(r);
  }
  void FillRect(const Rect& r, Colour colour) override {
    Note(colour);
    Reach(r.left, r.top, r.right, r.bottom, 2);
    if (passOn_) dc_.FillRect(r, colour);
  }
  void LineToWithMark(int32_t x, int32_t y, const Rect& mark) override {
    ReachLine(x, y);
    NoteShape(mark);
    if (passOn_) dc_.LineToWithMark(x, y, mark);
  }
  void TextOut(int32_t x, int32_t y, std::u16string_view text) override {
    NoteText(x, y, text, 0);
    if (passOn_) dc_.TextOut(x, y, text);
  }
  Extent TextExtent(std::u16string_view text) override { return dc_.TextExtent(text); }
  void OutlinedTextOut(int32_t x, int32_t y, std::u16string_view text, Colour outline) override {
    NoteText(x, y, text, 1);
    Note(outline);
    if (passOn_) dc_.OutlinedTextOut(x, y, text, outline);
  }
  void TransparentImage(int32_t x, int32_t y, int32_t width, int32_t height, const ImageView& image,
                        Colour key) override {
    const int32_t w = std::min(width, image.width), h = std::min(height, image.height);
    NoteImage(image, w, h, key);
    Reach(x, y, int64_t{x} + std::max(w, 0), int64_t{y} + std::max(h, 0), 2);
    if (passOn_) dc_.TransparentImage(x, y, width, height, image, key);
  }
  void Flush() override {
    if (passOn_) dc_.Flush();
  }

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
  static Rect Take(Bounds& bounds) {
    const auto clamp = [](int64_t v) {
      return static_cast<int32_t>(std::clamp<int64_t>(v, -(int64_t{1} << 30), int64_t{1} << 30));
    };
    const Rect box = bounds.empty() ? Rect{}
                                    : Rect{clamp(bounds.left), clamp(bounds.top),
                                           clamp(bounds.right), clamp(bounds.bottom)};
    bounds = Bounds{};
    return box;
  }
  void NoteText(int32_t x, int32_t y, std::u16string_view text, int32_t outline) {
    Note(text_);
    if (background_ == Background::Opaque) Note(Rgb(255, 255, 255));  // the box behind it
    const Extent extent = dc_.TextExtent(text);
    // A glyph may reach out of its advance and its line's height by a part of the height.
    const int64_t grow = int64_t{std::max(extent.height, 0)} + 2 + outline;
    Reach(x, y, int64_t{x} + std::max(extent.width, 0), int64_t{y} + std::max(extent.height, 0),
          grow);
    textBox_.Add(int64_t{x} - grow, int64_t{y} - grow);
    textBox_.Add(int64_t{x} + std::max(extent.width, 0) + grow,
                 int64_t{y} + std::max(extent.height, 0) + grow);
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
    box_.left = std::min(box_.left, left - grow), box_.top = std::min(box_.top, top - grow);
    box_.right = std::max(box_.right, right + grow);
    box_.bottom = std::max(box_.bottom, bottom + grow);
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
  bool passOn_;
  Bounds box_;      // right and bottom exclusive
  Bounds textBox_;  // of the texts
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

bool Meets(const Rect& a, const Rect& b) {
  return a.left < a.right && a.top < a.bottom && b.left < b.right && b.top < b.bottom &&
         a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

void Join(Rect& into, const Rect& r) {
  if (r.left >= r.right || r.top >= r.bottom) return;
  if (into.left >= into.right || into.top >= into.bottom) {
    into = r;
    return;
  }
  into.left = std::min(into.left, r.left), into.top = std::min(into.top, r.top);
  into.right = std::max(into.right, r.right), into.bottom = std::max(into.bottom, r.bottom);
}

Rect Clipped(const Rect& r, int32_t width, int32_t height) {
  const Rect c{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, width),
               std::min(r.bottom, height)};
  return c.left < c.right && c.top < c.bottom ? c : Rect{};
}

// The steps from `from` on drawn, and those before it marked in also (first .. from), with
// the pixels each may have drawn on.
class StepBoxes final : public StepChoice {
 public:
  StepBoxes(PaletteNotingContext& noting, int32_t first, int32_t from, int32_t end,
            const std::vector<char>* also = nullptr, int32_t begin = 0, int32_t until = INT32_MAX)
      : boxes(static_cast<size_t>(std::max(end - first, 0))),
        labels(boxes.size()),
        noting_(noting),
        first_(first),
        from_(from),
        also_(also),
        begin_(begin),
        until_(until) {}
  bool Draws(int32_t index) override {
    if (index < from_ && (also_ == nullptr || (*also_)[static_cast<size_t>(index - first_)] == 0)) {
      return false;
    }
    noting_.TakeBox();  // what came before the step is not its own
    noting_.TakeTextBox();
    return true;
  }
  void Drawn(int32_t index) override {
    boxes[static_cast<size_t>(index - first_)] = noting_.TakeBox();
    labels[static_cast<size_t>(index - first_)] = noting_.TakeTextBox();
  }
  int32_t Begin() const override { return begin_; }
  int32_t Until() const override { return until_; }
  std::vector<Rect> boxes;   // first .. end
  std::vector<Rect> labels;  // of their time labels alone

 private:
  PaletteNotingContext& noting_;
  int32_t first_, from_;
  const std::vector<char>* also_;
  int32_t begin_, until_;
};

// The steps marked in chosen (first .. end) drawn.
class ChosenSteps final : public StepChoice {
 public:
  ChosenSteps(const std::vector<char>& chosen, int32_t first) : chosen_(chosen), first_(first) {}
  bool Draws(int32_t index) override { return chosen_[static_cast<size_t>(index - first_)] != 0; }
  void Drawn(int32_t) override {}

 private:
  const std::vector<char>& chosen_;
  int32_t first_;
};

// Rectangles of a picture of kTile squares, found by the squares they lie on, so that a box
// is tried only against those near it.
class TiledRegion {
 public:
  TiledRegion(int32_t width, int32_t height, int32_t tile)
      : width_(width),
        height_(height),
        tile_(tile),
        columns_((width + tile - 1) / tile),
        near_(static_cast<size_t>(columns_) * static_cast<size_t>((height + tile - 1) / tile)),
        touched_(near_.size(), 0) {}
  // Adds r clipped to the picture.
  void Add(const Rect& r) {
    const Rect c = Clipped(r, width_, height_);
    if (c.left >= c.right) return;
    EachSquare(c, [&](size_t square) {
      near_[square].push_back(static_cast<uint32_t>(rects_.size()));
      touched_[square] = 1;
    });
    rects_.push_back(c);
  }
  bool Meets(const Rect& box) const {
    if (rects_.size() == 1) return ::Meets(box, rects_[0]);  // the usual patch: one area
    const Rect c = Clipped(box, width_, height_);
    if (c.left >= c.right) return false;
    bool meets = false;
    EachSquare(c, [&](size_t square) {
      for (uint32_t k : near_[square]) meets = meets || ::Meets(c, rects_[k]);
    });
    return meets;
  }
  const std::vector<Rect>& rects() const { return rects_; }
  // Whether a rectangle lies on the square.
  bool Touches(size_t square) const { return touched_[square] != 0; }
  size_t squares() const { return near_.size(); }

 private:
  template <typename Of>
  void EachSquare(const Rect& c, Of of) const {
    for (int32_t ty = c.top / tile_; ty <= (c.bottom - 1) / tile_; ++ty) {
      for (int32_t tx = c.left / tile_; tx <= (c.right - 1) / tile_; ++tx) {
        of(static_cast<size_t>(ty) * static_cast<size_t>(columns_) + static_cast<size_t>(tx));
      }
    }
  }
  int32_t width_, height_, tile_, columns_;
  std::vector<Rect> rects_;
  std::vector<std::vector<uint32_t>> near_;
  std::vector<char> touched_;
};

// Sets every byte of area (inside the picture) to value.
void FillArea(DibSurface& picture, const Rect& area, uint8_t value) {
  for (int32_t y = area.top; y < area.bottom; ++y) {
    std::memset(picture.bits() + static_cast<ptrdiff_t>(y) * picture.stride() + 3 * area.left,
                value, 3 * static_cast<size_t>(area.right - area.left));
  }
}

}  // namespace

size_t KeptOverlay::Layer::bytes() const {
  size_t total = 0;
  for (const auto& tile : tiles) total += tile ? tile->bytes() : 0;
  return total;
}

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
  content.cursor = frame.trackCursor;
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
      content.cursor != frame.trackCursor || content.segments != frame.track.segments) {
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
  for (auto it = part.earlier.begin(); it != part.earlier.end(); ++it) {
    if (!Shows(part.kind, it->content, frame, font)) continue;
    // What the frames showed before (a display switched back, a cut undone).
    Layer shown = std::move(*it);
    part.earlier.erase(it);
    if (part.layer) part.earlier.insert(part.earlier.begin(), std::move(*part.layer));
    part.layer = std::move(shown);
    part.pending.reset();
    part.layerFrames = 2;
    return Copy(*part.layer, frame);
  }
  if (part.refused && Shows(part.kind, *part.refused, frame, font)) {
    return DrawDirectly(part.kind, frame);
  }
  if (!part.pending || !Shows(part.kind, *part.pending, frame, font)) {
    // Something changed: the part is drawn as it is, its layer made once it holds still;
    // steps that held still until now make theirs at once, and steps changed only at their
    // end patch the last layer.
    const bool heldStill = part.layer && part.layerFrames >= 2;
    if (part.layer) part.earlier.insert(part.earlier.begin(), std::move(*part.layer));
    part.layer.reset();
    part.refused.reset();
    part.pending = ContentOf(part.kind, frame, font);
    part.stillFrames = 1;
    std::optional<Layer> patched;
    const Calibration before = frame.calibration;
    if (part.kind == Kind::kSteps) {
      // From the latest layer that differs only in the last steps: the last frames', or the
      // last one of a display switched to again after the track changed; failing those, from
      // one whose displays differ, drawing again the steps they change.
      for (int sameDisplays = 1; sameDisplays >= 0 && !patched; --sameDisplays) {
        for (const Layer& base : part.earlier) {
          const bool same = base.content.timeLabels == part.pending->timeLabels &&
                            base.content.dateLabel == part.pending->dateLabel;
          if (same != (sameDisplays == 1)) continue;
          patched = Patch(part, frame, *part.pending, base);
          if (patched) break;
          frame.calibration = before;
        }
      }
    }
    const size_t keep = part.kind == Kind::kSteps ? kEarlierSteps : kEarlierLandmarks;
    if (part.earlier.size() > keep) part.earlier.resize(keep);
    if (part.kind == Kind::kSteps) {
      if (patched) {
        ++patches_;
        part.pending.reset();
        part.layer = std::move(patched);
        // As if it had held still: a change after it that cannot patch it makes its layer at
        // once, so that changes frame after frame keep being patched.
        part.layerFrames = 2;
        const TrackSteps steps = Copy(*part.layer, frame);
        if (!(frame.calibration == before)) part.layer.reset();
        return steps;
      }
      frame.calibration = before;
    }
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

TrackSteps KeptOverlay::DrawDirectly(Kind kind, MapFrame& frame, StepChoice* choice) {
  if (kind == Kind::kSteps) return DrawLayerSteps(frame, choice);
  DrawLandmarkLayer(frame);
  return TrackSteps{};
}

TrackSteps KeptOverlay::Copy(const Layer& layer, MapFrame& frame) {
  const Point scroll = DrawnScrollPosition(frame);
  frame.dc.Flush();
  for (const auto& tile : layer.tiles) {
    if (tile)
      tile->Blit(frame.backBuffer.View(), layer.origin.x - scroll.x, layer.origin.y - scroll.y);
  }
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
    for (auto& stamp : part.onScratch) stamp.reset();
    part.scratchLayer = 0;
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
  }
  if (part.scratchFont != font_.get()) {
    for (auto& dc : part.scratchDc) dc->SelectFont(font_);
    part.scratchFont = font_.get();
  }
  return true;
}

MapFrame KeptOverlay::FrameOn(Part& part, int k, DrawingContext& dc, const MapFrame& frame,
                              Point origin) {
  return MapFrame{.dc = dc,
                  .backBuffer = part.scratch[k],
                  .mapSurface = frame.mapSurface,
                  .calibration = frame.calibration,
                  .clientWidth = part.scratch[k].width(),
                  .clientHeight = part.scratch[k].height(),
                  .client = Extent{part.scratch[k].width(), part.scratch[k].height()},
                  .zoomPercent = 100,
                  .scrollPosition = origin,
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
  // The drawing once over a grey key it does not use, or where that cannot tell what it set,
  // over black and over white; from the same calibration each time.
  const Calibration before = frame.calibration;
  const auto drawOn = [&](int k, uint8_t background, DrawingContext& dc, StepChoice* choice) {
    DibSurface& scratch = part.scratch[k];
    if (part.onScratch[k] && part.scratchBackground[k] == background) {
      // Only what the last drawing set differs from the background.
      for (const auto& tile : *part.onScratch[k]) {
        if (tile) tile->Fill(scratch.View(), background);
      }
    } else {
      std::memset(scratch.bits(), background,
                  static_cast<size_t>(scratch.stride()) * static_cast<size_t>(scratch.height()));
    }
    part.onScratch[k].reset();
    if (k == 0) part.scratchLayer = 0;
    part.scratchBackground[k] = background;
    frame.calibration = before;
    MapFrame onScratch = FrameOn(part, k, dc, frame, layer.origin);
    const TrackSteps drawn = DrawDirectly(part.kind, onScratch, choice);
    dc.Flush();
    return drawn;
  };
  const auto scratchView = [&](int k) {
    return static_cast<const DibSurface&>(part.scratch[k]).View();
  };
  TrackSteps steps;
  std::optional<Tiles> tiles;
  bool pair = true;
  const auto* key = std::find_if(std::begin(kKeyGreys), std::end(kKeyGreys),
                                 [&](uint8_t grey) { return !Uses(part.palette, grey); });
  const int32_t scratchWidth = part.scratch[0].width(), scratchHeight = part.scratch[0].height();
  const int32_t columns = (scratchWidth + kTile - 1) / kTile;
  const int32_t tileRows = (scratchHeight + kTile - 1) / kTile;
  if (key != std::end(kKeyGreys)) {
    PaletteNotingContext noting(*part.scratchDc[0], scratchWidth, scratchHeight);
    std::optional<StepBoxes> boxes;
    if (part.kind == Kind::kSteps) boxes.emplace(noting, content.first, content.first, content.end);
    steps = drawOn(0, *key, noting, boxes ? &*boxes : nullptr);
    part.palette = noting.palette();
    if (!Uses(part.palette, *key)) {
      // Read tile by tile, so that a patch reads again only the tiles it touched.
      const std::vector<PixelStamp::RowSpan> rows = noting.rows();
      tiles.emplace();
      tiles->reserve(static_cast<size_t>(columns) * static_cast<size_t>(tileRows));
      bool unlisted = false;
      for (int32_t ty = 0; ty < tileRows && tiles; ++ty) {
        for (int32_t tx = 0; tx < columns; ++tx) {
          const Rect area{tx * kTile, ty * kTile, (tx + 1) * kTile, (ty + 1) * kTile};
          std::optional<PixelStamp> tile =
              PixelStamp::OfKeyedArea(scratchView(0), *key, part.palette, rows, area, unlisted);
          if (!tile) {
            tiles.reset();
            break;
          }
          tiles->push_back(
              tile->bytes() == 0 ? nullptr : std::make_shared<const PixelStamp>(std::move(*tile)));
        }
      }
      pair = unlisted;
      if (tiles) {
        layer.keyed = true;
        layer.key = *key;
        layer.palette = part.palette;
        layer.columns = columns;
        if (boxes) {
          layer.boxes = std::move(boxes->boxes);
          layer.labels = std::move(boxes->labels);
        }
      }
    }
  }
  if (pair) {
    for (int k = 0; k < 2; ++k) steps = drawOn(k, k == 0 ? 0 : 255, *part.scratchDc[k], nullptr);
    std::optional<PixelStamp> pixels =
        PixelStamp::OfPair(scratchView(0), scratchView(1), Point{0, 0});
    if (pixels) tiles = Tiles{std::make_shared<const PixelStamp>(std::move(*pixels))};
  }
  if (!tiles) return std::nullopt;
  layer.content = std::move(content);
  layer.tiles = std::move(*tiles);
  layer.serial = ++part.serials;
  part.onScratch[0] = layer.tiles;
  if (pair) {
    part.onScratch[1] = layer.tiles;
  } else {
    part.scratchLayer = layer.serial;
  }
  layer.anyDrawn = steps.anyDrawn;
  layer.last = Point{steps.last.x + layer.origin.x, steps.last.y + layer.origin.y};
  layer.labelled = steps.labelled;
  layer.dateLabelDue = steps.dateLabelDue;
  return layer;
}

std::optional<KeptOverlay::Layer> KeptOverlay::Patch(Part& part, MapFrame& frame, Content& content,
                                                     const Layer& base) {
  const Content& was = base.content;
  if (part.kind != Kind::kSteps || !base.keyed || base.columns == 0 ||
      !(was.calibration == content.calibration) ||
      was.georeferenceSerial != content.georeferenceSerial ||
      was.localOffset != content.localOffset || was.font != content.font ||
      was.first != content.first || was.segments != content.segments ||
      base.boxes.size() != static_cast<size_t>(std::max(was.end - was.first, 0)) ||
      base.labels.size() != base.boxes.size()) {
    return std::nullopt;
  }
  const int32_t first = content.first;
  // The steps before the first point that differs are the same.
  const int32_t ends = std::min(was.end, content.end);
  const auto same = std::mismatch(was.points.begin(), was.points.begin() + (ends - first),
                                  content.points.begin());
  const auto common = static_cast<int32_t>(first + (same.first - was.points.begin()));
  if (common <= first) return std::nullopt;
  DibSurface& scratch = part.scratch[0];
  const int32_t width = scratch.width(), height = scratch.height();
  const int32_t columns = base.columns;
  const int32_t tileRows = (height + kTile - 1) / kTile;
  if (!scratch.IsValid() || columns != (width + kTile - 1) / kTile ||
      base.tiles.size() != static_cast<size_t>(columns) * static_cast<size_t>(tileRows)) {
    return std::nullopt;
  }
  // The steps from the last one in common on are drawn anew, and those before it that gain
  // or lose their time label (a display switched). With as many points as before (a point
  // moved or edited), the steps after the last point that differs are the same as well; a
  // point added or removed moves every later label (a label's place is its index).
  const int32_t from = std::max(first, common - 1);
  int32_t to = content.end, wasTo = was.end;  // drawn anew: from .. to (before: from .. wasTo)
  if (was.end == content.end && common < content.end) {
    const auto tail = std::mismatch(was.points.rbegin(), was.points.rend() - (common - first),
                                    content.points.rbegin());
    const auto lastDiffering =
        static_cast<int32_t>(content.end - 1 - (tail.first - was.points.rbegin()));
    to = wasTo = std::min(content.end, lastDiffering + 2);  // its step and the one from it
  }
  const auto anewAt = [&](int32_t i) { return i >= from && i < to; };
  const bool sameDisplays =
      was.timeLabels == content.timeLabels && was.dateLabel == content.dateLabel;
  std::vector<char> relabelled;
  if (!sameDisplays || was.cursor != content.cursor) {
    relabelled.assign(static_cast<size_t>(std::max(content.end - first, 0)), 0);
    bool any = false;
    // With the same displays only the last points' labels (the date label's) can differ.
    const int32_t low =
        sameDisplays ? std::max(first, std::min(was.cursor, content.cursor) - 1) : first;
    for (int32_t i = low; i < content.end; ++i) {
      if (anewAt(i)) continue;
      const bool differs =
          StepTimeLabelled(i, was.cursor, was.timeLabels, was.dateLabel) !=
          StepTimeLabelled(i, content.cursor, content.timeLabels, content.dateLabel);
      relabelled[static_cast<size_t>(i - first)] = differs ? 1 : 0;
      any = any || differs;
    }
    if (!any) relabelled.clear();
  }
  const auto relabels = [&](size_t i) { return i < relabelled.size() && relabelled[i] != 0; };
  const size_t total = static_cast<size_t>(std::max(content.end - first, 0));
  if (2 * static_cast<size_t>(std::max(to - from, 0)) > total) return std::nullopt;
  if (!relabelled.empty()) {
    // A bound found without drawing: the steps drawn anew, those relabelled and those that
    // reach what the old steps drew where they change. Most of them: drawn whole.
    TiledRegion old(width, height, kTile);
    Rect gone;
    for (size_t i = static_cast<size_t>(from - first); i < static_cast<size_t>(wasTo - first);
         ++i) {
      Join(gone, base.boxes[i]);
    }
    old.Add(gone);
    for (size_t i = 0; i < relabelled.size(); ++i) {
      if (relabels(i)) old.Add(base.labels[i]);
    }
    size_t count = static_cast<size_t>(std::max(to - from, 0));
    for (size_t i = 0; i < relabelled.size() && 2 * count <= total; ++i) {
      if (anewAt(first + static_cast<int32_t>(i))) continue;
      if (relabels(i) || old.Meets(base.boxes[i])) ++count;
    }
    if (2 * count > total) return std::nullopt;
  }
  // The first picture holds the base layer's drawing (put back from its tiles after another
  // layer was drawn there).
  if (part.scratchLayer != base.serial) {
    if (!part.onScratch[0] || part.scratchBackground[0] != base.key) return std::nullopt;
    for (const auto& tile : *part.onScratch[0]) {
      if (tile) tile->Fill(scratch.View(), base.key);
    }
    for (const auto& tile : base.tiles) {
      if (tile) tile->Blit(scratch.View(), 0, 0);
    }
    part.onScratch[0] = base.tiles;
    part.scratchLayer = base.serial;
  }

  const Calibration before = frame.calibration;
  // The colours on the first picture are the base layer's; the patch's are added.
  std::vector<Colour> palette = base.palette;
  std::vector<Rect> boxes, labels;
  std::optional<TrackSteps> steps;
  const bool cut = content.end < was.end && sameDisplays;
  const bool dateLabelOn = content.end == was.end && content.cursor == was.cursor &&
                           was.timeLabels == content.timeLabels && content.dateLabel &&
                           !was.dateLabel;
  if (common == content.end && relabelled.empty() && (cut || dateLabelOn)) {
    // A cut, or the date label switched on: the step now last draws what it drew before,
    // less its time label where the date label takes its place; its box is kept.
    boxes.assign(base.boxes.begin(), base.boxes.begin() + (content.end - first));
    labels.assign(base.labels.begin(), base.labels.begin() + (content.end - first));
  } else {
    // Where they may draw now, noted without drawing.
    PaletteNotingContext noting(*part.scratchDc[1], width, height, false);
    std::vector<char> anew;
    if (to < content.end) {
      anew.assign(total, 0);
      for (size_t i = 0; i < total; ++i) {
        anew[i] = anewAt(first + static_cast<int32_t>(i)) || relabels(i) ? 1 : 0;
      }
    }
    // A change amid the steps and nothing relabelled: only its steps are looked at, from the
    // one before them (not drawn, it starts the line as the whole drawing does).
    const bool amid = to < content.end && relabelled.empty();
    StepBoxes fresh(noting, first, to < content.end ? content.end : from, content.end,
                    to < content.end     ? &anew
                    : relabelled.empty() ? nullptr
                                         : &relabelled,
                    amid ? std::max(first, from - 1) : 0, amid ? to : INT32_MAX);
    MapFrame noted = FrameOn(part, 1, noting, frame, base.origin);
    steps = DrawDirectly(Kind::kSteps, noted, &fresh);
    if (amid) steps.reset();  // of those steps alone: the drawing below finds it
    for (Colour c : noting.palette()) {
      if (std::find(palette.begin(), palette.end(), c) == palette.end()) palette.push_back(c);
    }
    if (Uses(palette, base.key)) return std::nullopt;
    boxes.assign(base.boxes.begin(), base.boxes.begin() + (from - first));
    boxes.insert(boxes.end(), fresh.boxes.begin() + (from - first),
                 fresh.boxes.begin() + (to - first));
    boxes.insert(boxes.end(), base.boxes.begin() + (to - first),
                 base.boxes.begin() + (content.end - first));
    labels.assign(base.labels.begin(), base.labels.begin() + (from - first));
    labels.insert(labels.end(), fresh.labels.begin() + (from - first),
                  fresh.labels.begin() + (to - first));
    labels.insert(labels.end(), base.labels.begin() + (to - first),
                  base.labels.begin() + (content.end - first));
    for (size_t i = 0; i < boxes.size(); ++i) {
      if (relabels(i)) boxes[i] = fresh.boxes[i], labels[i] = fresh.labels[i];
      if (!anewAt(first + static_cast<int32_t>(i)) && !relabels(i)) continue;
      const Rect& box = boxes[i];
      // Drawn beyond the picture: the layer is made again around the points.
      if (box.left < box.right && box.top < box.bottom &&
          (box.left < 0 || box.top < 0 || box.right > width || box.bottom > height)) {
        return std::nullopt;
      }
    }
  }
  // The pixels that change: those the steps left out, drawn anew or relabelled may have
  // drawn on, before and now; of a step relabelled, its label's.
  TiledRegion region(width, height, kTile);
  Rect changed;
  for (size_t i = static_cast<size_t>(from - first); i < static_cast<size_t>(wasTo - first); ++i) {
    Join(changed, base.boxes[i]);
  }
  for (size_t i = static_cast<size_t>(from - first); i < static_cast<size_t>(to - first); ++i) {
    Join(changed, boxes[i]);
  }
  region.Add(changed);
  for (size_t i = 0; i < relabelled.size(); ++i) {
    if (!relabels(i)) continue;
    Rect r = base.labels[i];
    Join(r, labels[i]);
    region.Add(r);
  }

  Layer layer;
  layer.origin = base.origin;
  layer.tiles = base.tiles;
  layer.columns = columns;
  layer.keyed = true;
  layer.key = base.key;
  if (region.rects().empty() && !steps) {
    // Nothing to draw again; what the drawing returns is still to be found.
    std::vector<char> none(boxes.size(), 0);
    ChosenSteps choice(none, first);
    frame.calibration = before;
    MapFrame onAside = FrameOn(part, 1, *part.scratchDc[1], frame, base.origin);
    steps = DrawDirectly(Kind::kSteps, onAside, &choice);
  } else if (!region.rects().empty()) {
    // Every step that reaches them drawn again, in order, on the second picture cleared
    // there to the key; their pixels there are then the whole drawing's.
    std::vector<char> chosen(boxes.size(), 0);
    size_t count = 0;
    Rect drawn;
    for (size_t i = 0; i < boxes.size(); ++i) {
      if (!region.Meets(boxes[i])) continue;
      chosen[i] = 1;
      ++count;
      Join(drawn, boxes[i]);
    }
    if (2 * count > boxes.size()) return std::nullopt;  // most of it: drawn whole
    for (const Rect& r : region.rects())
      Join(drawn, r);  // what a step left out drew there is cleared too
    drawn = Clipped(drawn, width, height);
    DibSurface& aside = part.scratch[1];
    FillArea(aside, drawn, base.key);
    ChosenSteps choice(chosen, first);
    frame.calibration = before;
    MapFrame onAside = FrameOn(part, 1, *part.scratchDc[1], frame, base.origin);
    steps = DrawDirectly(Kind::kSteps, onAside, &choice);
    part.scratchDc[1]->Flush();
    part.scratchLayer = 0;
    for (const Rect& r : region.rects()) {
      for (int32_t y = r.top; y < r.bottom; ++y) {
        const ptrdiff_t at = static_cast<ptrdiff_t>(y) * scratch.stride() + 3 * r.left;
        std::memcpy(scratch.bits() + at, aside.bits() + at,
                    3 * static_cast<size_t>(r.right - r.left));
      }
    }
    // The second picture is of its background there again, as its next drawing expects.
    FillArea(aside, drawn, part.scratchBackground[1]);
    // Only the tiles the change touched are read again.
    const auto view = static_cast<const DibSurface&>(scratch).View();
    for (size_t cell = 0; cell < region.squares(); ++cell) {
      if (!region.Touches(cell)) continue;
      const auto tx = static_cast<int32_t>(cell % static_cast<size_t>(columns));
      const auto ty = static_cast<int32_t>(cell / static_cast<size_t>(columns));
      const Rect area{tx * kTile, ty * kTile, (tx + 1) * kTile, (ty + 1) * kTile};
      bool unlisted = false;
      std::optional<PixelStamp> tile =
          PixelStamp::OfKeyedArea(view, base.key, palette, {}, area, unlisted);
      if (!tile) {
        part.onScratch[0].reset();  // neither layer's now
        return std::nullopt;
      }
      layer.tiles[cell] =
          tile->bytes() == 0 ? nullptr : std::make_shared<const PixelStamp>(std::move(*tile));
    }
  }
  layer.content = std::move(content);
  layer.boxes = std::move(boxes);
  layer.labels = std::move(labels);
  layer.serial = ++part.serials;
  layer.palette = palette;
  part.palette = std::move(palette);
  part.onScratch[0] = layer.tiles;
  part.scratchLayer = layer.serial;
  layer.anyDrawn = steps->anyDrawn;
  layer.last = Point{steps->last.x + layer.origin.x, steps->last.y + layer.origin.y};
  layer.labelled = steps->labelled;
  layer.dateLabelDue = steps->dateLabelDue;
  return layer;
}
