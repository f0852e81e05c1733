#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "base/CalendarTime.h"
#include "data/Landmark.h"
#include "data/TrackStore.h"
#include "geo/Calibration.h"
#include "maps/DibSurface.h"
#include "render/DrawingContext.h"
#include "render/PixelStamp.h"

struct MapFrame;
struct TrackSteps;
class StepChoice;

// The landmarks and the steps of a stopped track over a map at 100 %, each drawn once into a
// layer of its own in map pixels and copied into every frame that shows the same things,
// wherever it is scrolled to. A loaded track of thousands of points crosses itself many
// times; drawing it costs several times the map's copy, its layer little more than the pixels
// it shows. The landmarks come first and the steps over them, as a frame draws them.
//
// A part is drawn from its layer only when everything its drawing reads is what the layer
// was drawn from (the calibration; the landmarks, local offset, font and flag icons; the
// track points and range, label switches, local offset and font), so a copy is always the
// frame that drawing would give. A change to one part leaves the other's layer: a landmark
// renamed does not make the track's layer again, nor a track cut the landmarks'. A part is
// drawn directly after a change, and its layer made once it has shown the same things for a
// few frames in a row, so a part that changes every frame costs nothing more; but the steps
// changed after they held still (a display switched, a track cut) make their new layer at
// once rather than pay for a drawing and then for the layer.
//
// The steps' layer is kept in square tiles over a picture that holds its drawing, with the
// pixels each step may have drawn on: when some steps change (a point cut, points added, a
// point moved), the changed steps' pixels are cleared and every step that reaches them drawn
// again there, and only the tiles they touch are read again. The layer before a change is kept
// beside the new one, so that switching a display back, or undoing a cut, copies it again;
// and the track changed since then patches that layer, so that the first switch of a display
// after a cut draws again only where the track changed. Without such a layer, a switch that
// gives or takes a few time labels patches the last layer over the labels' pixels, drawing
// again in order every step that reaches them (a label lies beneath the steps after it).
class KeptOverlay {
 public:
  explicit KeptOverlay(DrawingContextFactory& drawing) : drawing_(drawing) {}
  // The font the frames are drawn in.
  void SetFont(std::shared_ptr<const Font> font) { font_ = std::move(font); }

  // Draws the frame's landmarks and steps, from their layers where they are kept (making
  // them where it is due), and returns what the drawing of its steps did (in the frame's
  // client pixels); nothing, with nothing drawn, when the frame is to be drawn without
  // layers.
  std::optional<TrackSteps> Draw(MapFrame& frame);

  // Bytes the layers hold, for tests of their bounds.
  size_t bytes() const { return landmarkBytes() + stepBytes(); }
  size_t landmarkBytes() const { return landmarks_.bytes(); }
  size_t stepBytes() const { return steps_.bytes(); }
  // Steps' layers made by drawing again only where steps changed, for tests that they are.
  int patches() const { return patches_; }

  // Largest layer made, in pixels of map: a part spread wider is drawn every time.
  static constexpr int64_t kMaxPixels = int64_t{8} << 20;
  // Frames in a row the landmarks must show the same things before their layer is made.
  static constexpr int kLandmarkStillFrames = 4;
  // Layers kept from before the current one: the steps' as many as a display switched back
  // and forth over a changing track needs (the last of each state), the landmarks' one.
  static constexpr size_t kEarlierSteps = 2;
  static constexpr size_t kEarlierLandmarks = 1;
  // Side of a layer's tiles, in pixels.
  static constexpr int32_t kTile = 128;

 private:
  enum class Kind { kLandmarks, kSteps };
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
  // A part's content; what the other part reads is left empty.
  struct Content {
    Calibration calibration;
    uint64_t georeferenceSerial = 0;
    int32_t localOffset = 0;
    const Font* font = nullptr;
    // The landmarks'.
    std::vector<Landmark> landmarks;
    IconLook flag, flagPassed;
    Extent flagSize;
    // The steps'.
    int32_t first = 0, end = 0, cursor = 0;
    std::vector<PointLook> points;       // first .. end
    std::vector<TrackSegment> segments;  // the pen-up breaks
    bool timeLabels = false;
    bool dateLabel = false;
  };
  using Tiles = std::vector<std::shared_ptr<const PixelStamp>>;
  struct Layer {
    Content content;
    Point origin;  // the map pixel of the layer's top left
    // Its pixels: kTile squares row by row, columns of them a row, over the picture it was
    // drawn on (in that picture's pixels); or one stamp of it all (columns 0).
    Tiles tiles;
    int32_t columns = 0;
    // Drawn over a grey key on the part's first scratch picture, which holds it while
    // scratchLayer is its serial; a layer of the black and white pair is not.
    bool keyed = false;
    uint8_t key = 0;
    std::vector<Colour> palette;  // the colours its drawing set over the key
    uint64_t serial = 0;
    // The steps': the scratch pixels each step first .. end may have drawn on (empty: none).
    std::vector<Rect> boxes;
    std::vector<Rect> labels;  // and the pixels their time labels may have drawn on
    bool anyDrawn = false, labelled = false, dateLabelDue = false;
    Point last;  // the last step's end, in map pixels
    size_t bytes() const;
  };
  struct Part {
    explicit Part(Kind kind) : kind(kind) {}
    size_t bytes() const { return layer ? layer->bytes() : 0; }
    Kind kind;
    std::optional<Layer> layer;  // the layer of the last frames, or none
    // The layers before it, the latest first: a display switched back or a cut undone copies
    // one again, and a change to the track patches the last one of the display switched to.
    std::vector<Layer> earlier;
    int layerFrames = 0;             // frames in a row the layer was copied into
    std::optional<Content> pending;  // what the last frames showed, drawn without a layer
    int stillFrames = 0;             // frames in a row that showed pending
    std::optional<Content> refused;  // content whose layer could not be made
    // The layer is drawn on a picture filled with a grey key its drawing does not use, or,
    // where that cannot tell what it set, on a black and a white picture; with contexts of
    // their own, kept
    // from one layer to the next: a context keeps the drawings it has made (names, labels,
    // marks), and making them again is most of a layer's cost.
    DibSurface scratch[2];
    std::unique_ptr<DrawingContext> scratchDc[2];
    const Font* scratchFont = nullptr;
    // The pixels the last drawing set on each scratch picture, which is of its background
    // everywhere else; none when it is to be filled whole.
    std::optional<Tiles> onScratch[2];
    uint8_t scratchBackground[2] = {0, 0};
    uint64_t scratchLayer = 0;  // the serial of the keyed layer the first picture holds
    uint64_t serials = 0;
    // The colours the last drawing over a key set, so that the next key is none of them.
    std::vector<Colour> palette;
  };

  static IconLook IconOf(const ImageView& icon);
  static Content ContentOf(Kind kind, const MapFrame& frame, const Font* font);
  static bool Shows(Kind kind, const Content& content, const MapFrame& frame, const Font* font);
  // Frames in a row a part must show the same things before its layer is made.
  static int StillFramesFor(Kind kind);
  // Draws a part into the frame: from its layer, making it where it is due, or directly.
  TrackSteps DrawPart(Part& part, MapFrame& frame);
  // The part drawn into the frame as it is, without a layer.
  static TrackSteps DrawDirectly(Kind kind, MapFrame& frame, StepChoice* choice = nullptr);
  // Draws the part's layer, taking content on success; nothing when it cannot be kept
  // exactly or is too large.
  std::optional<Layer> Make(Part& part, MapFrame& frame, Content& content);
  // The steps' layer of content made from base, whose content differs only in some steps
  // (from one point on, or between two points of as many) and in the time labels its
  // displays give, by drawing again only where they changed; nothing when that cannot be
  // done (the whole layer is made then).
  std::optional<Layer> Patch(Part& part, MapFrame& frame, Content& content, const Layer& base);
  // The frame's MapFrame over the part's scratch picture k, the layer's top left at origin.
  MapFrame FrameOn(Part& part, int k, DrawingContext& dc, const MapFrame& frame, Point origin);
  // Scratch pictures of at least width x height, black and white; false without memory.
  bool PrepareScratch(Part& part, int32_t width, int32_t height);
  static TrackSteps Copy(const Layer& layer, MapFrame& frame);

  DrawingContextFactory& drawing_;
  std::shared_ptr<const Font> font_;
  Part landmarks_{Kind::kLandmarks};
  Part steps_{Kind::kSteps};
  int patches_ = 0;
};
