#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QStaticText>
#include <QString>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/StampCapture.h"
#include "render/DrawingContext.h"

// The view's drawing calls on QPainter, over a QImage that wraps the surface's own pixel
// memory (Format_BGR888 pads rows to 4 bytes exactly as the surfaces do, so nothing is
// copied). Drawing is aliased, as on the device: frames are compared pixel for pixel.
class QtFont final : public Font {
 public:
  explicit QtFont(QFont font) : font(std::move(font)) {}
  QFont font;
};

class QtDrawingContext final : public DrawingContext {
 public:
  explicit QtDrawingContext(const PixelView& memory);
  ~QtDrawingContext() override;

  Pen SelectPen(const Pen& pen) override;
  Brush SelectBrush(const Brush& brush) override;
  Colour SetTextColour(Colour colour) override;
  Background SetBackground(Background mode) override;
  std::shared_ptr<const Font> SelectFont(std::shared_ptr<const Font> font) override;

  void MoveTo(int32_t x, int32_t y) override;
  void LineTo(int32_t x, int32_t y) override;
  void Ellipse(const Rect& r) override;
  void LineToWithMark(int32_t x, int32_t y, const Rect& mark) override;
  void Rectangle(const Rect& r) override;
  void FillRect(const Rect& r, Colour colour) override;

  void TextOut(int32_t x, int32_t y, std::u16string_view text) override;
  Extent TextExtent(std::u16string_view text) override;
  // What the stamp caches hold: for tests of their bounds.
  size_t StampBytes() const { return texts_.bytes() + shapes_.bytes(); }
  size_t StampCount() const { return texts_.size() + shapes_.size() + pictures_.size(); }
  void OutlinedTextOut(int32_t x, int32_t y, std::u16string_view text, Colour outline) override;

  void TransparentImage(int32_t x, int32_t y, int32_t width, int32_t height, const ImageView& image,
                        Colour key) override;
  void Flush() override;

 private:
  struct Laid {
    QStaticText text;
    int32_t width = 0;
  };
  // Texts are looked up as the core hands them, without making a QString each time.
  struct KeyHash {
    size_t operator()(const std::u16string& s) const { return std::hash<std::u16string_view>()(s); }
  };
  // A text as it is drawn: the text, its colour, the outline colour when outlined, and
  // whether its box is filled white (opaque background) under it.
  struct TextKey {
    std::u16string text;
    Colour colour;
    Colour outline;
    bool outlined;
    bool boxed;
    friend bool operator==(const TextKey&, const TextKey&) = default;
  };
  struct TextKeyHash {
    size_t operator()(const TextKey& k) const {
      return KeyHash()(k.text) ^ qHashMulti(0, k.colour, k.outline, k.outlined, k.boxed);
    }
  };
  // A small shape as it is drawn: an ellipse of a size or a wide line of a direction (with
  // a mark over its end, its box relative to the end), with the pen and the brush.
  struct ShapeKey {
    bool line;
    int32_t a;  // ellipse: width, height; line: dx, dy
    int32_t b;
    Pen pen;
    Brush brush;
    Rect mark{};  // empty for a line alone
    friend bool operator==(const ShapeKey&, const ShapeKey&) = default;
  };
  struct ShapeKeyHash {
    size_t operator()(const ShapeKey& k) const {
      // Looked up for every mark and step of a track: a few multiplications, not a string
      // of hash rounds.
      uint64_t h = (uint64_t{static_cast<uint32_t>(k.a)} << 32 | static_cast<uint32_t>(k.b)) *
                   0x9e3779b97f4a7c15ull;
      h ^=
          (uint64_t{k.pen.colour} << 8 | static_cast<uint8_t>(k.pen.width)) * 0xc2b2ae3d27d4eb4full;
      h ^= (uint64_t{k.brush.colour} << 2 | uint64_t{k.brush.hollow} << 1 | k.line) *
           0x165667b19e3779f9ull;
      h ^= (uint64_t{static_cast<uint16_t>(k.mark.left)} << 48 |
            uint64_t{static_cast<uint16_t>(k.mark.top)} << 32 |
            uint64_t{static_cast<uint16_t>(k.mark.right)} << 16 |
            static_cast<uint16_t>(k.mark.bottom)) *
           0x27d4eb2f165667c5ull;
      return static_cast<size_t>(h ^ h >> 29);
    }
  };
  // A picture drawn with a key colour: the memory it is drawn from (whose content is checked
  // at every use, since other pictures may come to lie there), its part and the key.
  struct PictureKey {
    const uint8_t* bits;
    int32_t width;
    int32_t height;
    int32_t stride;
    Colour key;
    friend bool operator==(const PictureKey&, const PictureKey&) = default;
  };
  struct PictureKeyHash {
    size_t operator()(const PictureKey& k) const {
      return qHashMulti(0, reinterpret_cast<quintptr>(k.bits), k.width, k.height, k.stride, k.key);
    }
  };
  struct KeptPicture {
    std::vector<uint8_t> rows;  // the picture's part as it was when stamped
    PixelStamp stamp;
  };
  // Kept stamps, or none where a drawing cannot be kept exactly (it is drawn each time).
  template <typename Key, typename Hash>
  class StampCache {
   public:
    StampCache(size_t maxEntries, size_t maxBytes) : maxEntries_(maxEntries), maxBytes_(maxBytes) {}
    template <typename Capture>
    const std::optional<PixelStamp>& Find(const Key& key, Capture capture) {
      // A frame asks for the same few stamps thousands of times (a track's mark and the
      // directions of its steps, alternating): a small table of recent finds in front of the
      // map skips its bucket division and chain walk.
      const size_t hash = Hash()(key);
      Recent& recent = recent_[(hash ^ hash >> 17) % kRecentSlots];
      if (recent.stamp != nullptr && recent.key == key) return *recent.stamp;
      auto it = stamps_.find(key);
      if (it == stamps_.end()) {
        std::optional<PixelStamp> stamp = capture();
        // Bounded: a full cache starts again rather than grow with everything ever drawn.
        if (stamps_.size() >= maxEntries_ || bytes_ >= maxBytes_) Clear();
        if (stamp) bytes_ += stamp->bytes();
        it = stamps_.emplace(key, std::move(stamp)).first;
      }
      // The map's elements stay where they are until it is cleared, which empties the table.
      recent = Recent{key, &it->second};
      return it->second;
    }
    void Clear() {
      stamps_.clear();
      for (Recent& recent : recent_) recent = Recent{};
      bytes_ = 0;
    }
    size_t bytes() const { return bytes_; }
    size_t size() const { return stamps_.size(); }

   private:
    struct Recent {
      Key key{};
      const std::optional<PixelStamp>* stamp = nullptr;
    };
    static constexpr size_t kRecentSlots = 61;  // prime: direction keys differ in few bits
    size_t maxEntries_;
    size_t maxBytes_;
    std::unordered_map<Key, std::optional<PixelStamp>, Hash> stamps_;
    std::array<Recent, kRecentSlots> recent_{};
    size_t bytes_ = 0;
  };

  void Begin();
  // The painter's settings every drawing starts from, on the context's painter or a
  // stamp's scratch painter alike.
  void Configure(QPainter& painter) const;
  // The ellipse's outline and fill, and a wide line, by the painter itself.
  void DrawEllipseNow(const Rect& r);
  void DrawWideLineNow(Point from, Point to);
  // A text in the text colour (with its outline when outlined, over its box filled white
  // when boxed) as the painter draws it, or none when its pixels cannot be kept exactly.
  const std::optional<PixelStamp>& TextStamp(std::u16string_view text, bool boxed, bool outlined,
                                             Colour outline);
  // A line of the thin pen, straight into the memory.
  void ThinLine(Point from, Point to);
  // Runs a painter drawing that covers rows top..bottom (exclusive) so that Qt fills it on
  // this thread.
  template <typename Draw>
  void InRowBands(int64_t top, int64_t bottom, Draw draw);
  void ApplyPen();
  void ApplyBrush();
  const QFont& CurrentFont() const;
  const Laid& Layout(std::u16string_view text);

  PixelView memory_;
  QImage image_;  // over memory_
  QPainter painter_;
  Pen pen_;
  Brush brush_;
  Colour textColour_ = 0;
  Background background_ = Background::Transparent;
  std::shared_ptr<const Font> font_;
  Point position_;
  std::optional<QFontMetrics> metrics_;  // of font_
  std::unordered_map<std::u16string, Laid, KeyHash> laidOut_;
  StampCache<TextKey, TextKeyHash> texts_;  // of font_
  StampCache<ShapeKey, ShapeKeyHash> shapes_;
  std::unordered_map<PictureKey, KeptPicture, PictureKeyHash> pictures_;
};

// Contexts on pixel memory and the view's font. The device's "MS ゴシック" is IPAGothic here
// (fonts-ipafont-gothic, found through fontconfig), sized in pixels as the device's 96 dpi
// screen makes a point size, so frames do not depend on the screen the program runs on.
class QtDrawingContextFactory final : public DrawingContextFactory {
 public:
  std::unique_ptr<DrawingContext> Attach(const PixelView& memory) override;
  std::shared_ptr<const Font> CreateFont(std::u16string_view face, int32_t points) override;
};

// The pixel size of a point size on a 96 dpi screen, rounded as the device rounds.
int32_t PixelSizeOfPoints(int32_t points);
