#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "base/CalendarTime.h"
#include "data/Landmark.h"
#include "geo/Calibration.h"
#include "maps/DibSurface.h"
#include "render/DrawingContext.h"
#include "render/PixelStamp.h"

struct MapFrame;
struct TrackSteps;

// The landmarks and the steps of a stopped track over a map at 100 %, drawn once into a layer
// in map pixels and copied into every frame that shows the same things, wherever it is
// scrolled to. A loaded track of thousands of points crosses itself many times; drawing it
// costs several times the map's copy, its layer little more than the pixels it shows.
//
// A frame is drawn from the layer only when everything the layer's drawing reads is what it
// was drawn from (the calibration, landmarks, track points and range, label switches, local
// offset, font and flag icons), so a copy is always the frame that drawing would give. The
// layer is made at the second frame in a row that shows the same things: the first after a
// change is drawn as before, and a frame that changes every time costs nothing more.
class KeptOverlay {
 public:
  explicit KeptOverlay(DrawingContextFactory& drawing) : drawing_(drawing) {}
  // The font the frames are drawn in.
  void SetFont(std::shared_ptr<const Font> font) { font_ = std::move(font); }

  // Copies the layer into the frame, making it first where it is due, and returns what the
  // drawing of its steps did (in the frame's client pixels); nothing, with nothing drawn,
  // when the frame is to be drawn without it.
  std::optional<TrackSteps> Draw(MapFrame& frame);

  // Bytes the layer holds, for tests of its bounds.
  size_t bytes() const { return layer_ ? layer_->pixels.bytes() : 0; }

  // Largest layer made, in pixels of map: a track spread wider is drawn every time.
  static constexpr int64_t kMaxPixels = int64_t{8} << 20;

 private:
  // What the layer's drawing reads of a frame.
  struct PointLook {
    uint64_t latitude;  // bits of the double, so that not-a-number compares equal to itself
    uint64_t longitude;
    CalendarTime time;
    friend bool operator==(const PointLook&, const PointLook&) = default;
  };
  struct IconLook {
    const uint8_t* bits = nullptr;
    int32_t width = 0, height = 0, stride = 0;
    uint64_t hash = 0;
    friend bool operator==(const IconLook&, const IconLook&) = default;
  };
  struct Content {
    Calibration calibration;
    uint64_t georeferenceSerial = 0;
    std::vector<Landmark> landmarks;
    int32_t first = 0, end = 0;
    std::vector<PointLook> points;  // first .. end
    bool timeLabels = false;
    bool dateLabel = false;
    int32_t localOffset = 0;
    const Font* font = nullptr;
    IconLook flag, flagPassed;
    Extent flagSize;
  };
  struct Layer {
    Content content;
    Point origin;  // the map pixel of the layer's top left
    PixelStamp pixels;
    bool anyDrawn = false, labelled = false, dateLabelDue = false;
    Point last;  // the last step's end, in map pixels
  };

  static IconLook IconOf(const ImageView& icon);
  static Content ContentOf(const MapFrame& frame, const Font* font);
  static bool Shows(const Content& content, const MapFrame& frame, const Font* font);
  // Draws the frame's layer; nothing when it cannot be kept exactly or is too large.
  std::optional<Layer> Make(MapFrame& frame, const Content& content);
  // Scratch pictures of at least width x height, black and white; false without memory.
  bool PrepareScratch(int32_t width, int32_t height);
  TrackSteps Copy(MapFrame& frame) const;

  DrawingContextFactory& drawing_;
  std::shared_ptr<const Font> font_;
  std::optional<Layer> layer_;      // the layer of the last frames, or none
  std::optional<Content> pending_;  // what the last frame showed, drawn without a layer
  std::optional<Content> refused_;  // content whose layer could not be made
  // The layer is drawn on a black and a white picture with contexts of their own, kept from
  // one layer to the next: a context keeps the drawings it has made (names, labels, marks),
  // and making them again is most of a layer's cost.
  DibSurface scratch_[2];
  std::unique_ptr<DrawingContext> scratchDc_[2];
  const Font* scratchFont_ = nullptr;
};
