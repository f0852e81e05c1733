// pkurevo-tool render: one frame of the map view drawn headless by the core renderer and
// written as PNG.

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <charconv>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "alarms/SilentOutputs.h"
#include "base/Clock.h"
#include "base/DeviceFolders.h"
#include "base/FileIo.h"
#include "base/Text.h"
#include "base/Ui.h"
#include "data/CMyKurevoDoc.h"
#include "data/LandmarkFile.h"
#include "data/TrackFile.h"
#include "geo/Calibration.h"
#include "geo/Coordinates.h"
#include "gps/MemoryByteSource.h"
#include "gps/ReceiverReplay.h"
#include "gps/ReceiverWorker.h"
#include "maps/GeoMapReader.h"
#include "maps/PictureReader.h"
#include "platform/QtDrawingContext.h"
#include "settings/MemorySettingsStore.h"
#include "tool/ToolCommand.h"
#include "view/CMyKurevoView.h"

namespace {

// Draws one frame of the map view into memory and saves it as PNG. ParseOptions checks the
// arguments into Options, where an empty path or -1 means not given. Render then loads track and
// landmarks into a document, builds a view on silent and in-memory services, loads the map into
// it, can replay an NMEA log into its receiver, and finally sets zoom, mode and scroll before
// asking for the frame. The order matters: each step works on what the earlier ones put into the
// document or view. Bad arguments end with status 2, failed loading, drawing or writing with
// status 1.
struct Options {
  std::string map, track, landmarks, nmea, out;
  int32_t zoom = 100;
  Point scroll;
  Extent size{240, 268};
  int32_t statusMode = -1;  // map mode unless given
  int32_t grid = -1;        // the grid of this coordinate format; none unless given
  int32_t coords = -1;      // the coordinate format of the status lines
};

// The coordinate format a --grid or --coords name stands for, -1 for none.
int32_t FormatNamed(const std::string& name) {
  // Two names may share a format: latlon and dms both give Dms, so either works for --grid and for
  // --coords. A bare mgrs means Mgrs1.
  static const struct {
    const char* name;
    CoordinateFormat format;
  } kNames[] = {{"dms", CoordinateFormat::Dms},       {"latlon", CoordinateFormat::Dms},
                {"dd", CoordinateFormat::Dd},         {"dm", CoordinateFormat::Dm},
                {"utm", CoordinateFormat::Utm},       {"mgrs", CoordinateFormat::Mgrs1},
                {"mgrs10", CoordinateFormat::Mgrs10}, {"mgrs100", CoordinateFormat::Mgrs100},
                {"jpr", CoordinateFormat::Jpr}};
  for (const auto& entry : kNames) {
    if (name == entry.name) return static_cast<int32_t>(entry.format);
  }
  return -1;
}

// The whole text must be an integer: "100%" stops at the percent sign and is refused, as are empty
// text and a leading plus.
bool ParseInt(const std::string& text, int32_t& value) {
  const char* end = text.data() + text.size();
  auto result = std::from_chars(text.data(), end, value);
  return result.ec == std::errc() && result.ptr == end;
}

// "X,Y" or "WxH".
bool ParsePair(const std::string& text, char separator, int32_t& a, int32_t& b) {
  // Splits at the first separator: "240x268" gives 240 and 268, while "1,2,3" fails because "2,3"
  // is no integer. The first number may be stored even when the second fails, so the caller must
  // give up on false.
  size_t at = text.find(separator);
  return at != std::string::npos && ParseInt(text.substr(0, at), a) &&
         ParseInt(text.substr(at + 1), b);
}

bool ParseOptions(const std::vector<std::string>& args, Options& o, std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& name = args[i];
    // Each option takes a value, so arguments are consumed in pairs and this test comes before the
    // name is looked at. A misspelt option at the very end is thus reported as lacking its value.
    if (i + 1 >= args.size()) {
      error = "missing value after " + name;
      return false;
    }
    const std::string& value = args[++i];
    if (name == "--map") {
      o.map = value;
    } else if (name == "--track") {
      o.track = value;
    } else if (name == "--landmarks") {
      o.landmarks = value;
    } else if (name == "--nmea") {
      o.nmea = value;
    } else if (name == "--out") {
      o.out = value;
    } else if (name == "--zoom") {
      if (!ParseInt(value, o.zoom) ||
          (o.zoom != 25 && o.zoom != 50 && o.zoom != 100 && o.zoom != 200 && o.zoom != 300)) {
        error = "zoom must be 25, 50, 100, 200 or 300";
        return false;
      }
    } else if (name == "--scroll") {
      if (!ParsePair(value, ',', o.scroll.x, o.scroll.y) || o.scroll.x < 0 || o.scroll.y < 0) {
        error = "scroll must be X,Y (zoomed pixels, not negative)";
        return false;
      }
    } else if (name == "--size") {
      // The upper bound limits the memory for a frame: 8192 x 8192 pixels of three bytes are
      // already 192 MiB.
      if (!ParsePair(value, 'x', o.size.width, o.size.height) || o.size.width < 1 ||
          o.size.height < 1 || o.size.width > 8192 || o.size.height > 8192) {
        error = "size must be WxH, 1..8192 each";
        return false;
      }
    } else if (name == "--status-mode") {
      if (!ParseInt(value, o.statusMode) || o.statusMode < 0 || o.statusMode > 2) {
        error = "status mode must be 0, 1 or 2";
        return false;
      }
    } else if (name == "--grid" || name == "--coords") {
      // The lookup returns -1 for an unknown name, the same number Options uses for not given, so
      // it must be refused here or a typing mistake would pass as an absent option.
      const int32_t format = FormatNamed(value);
      if (format < 0) {
        error = name + " must be utm, mgrs, jpr, latlon, dms, dd or dm";
        return false;
      }
      (name == "--grid" ? o.grid : o.coords) = format;
    } else {
      error = "unknown option " + name;
      return false;
    }
  }
  // The output is the one required option; without a map the view is still drawn.
  if (o.out.empty()) {
    error = "--out is required";
    return false;
  }
  return true;
}

// The calibration beside the picture (its path + ".fix"). Without one the map is uncalibrated
// as the view holds it before any map: both reference points unset. A file that cannot be read
// or that does not tie the map to the earth is said so, once, and the map is drawn as the view
// would draw it.
Calibration ReadMapCalibration(const std::string& mapPath) {
  const std::string path = mapPath + ".fix";
  if (!FileExists(path)) return Calibration::Unset();
  std::string error;
  // Asks for one byte more than a calibration needs, so an over-long file shows by its size
  // without being read whole.
  const auto bytes = ReadFilePrefix(path, Calibration::kFileSize + 1, &error);
  if (!bytes) {
    std::fprintf(stderr, "pkurevo-tool render: warning: %s; the map is drawn uncalibrated\n",
                 error.c_str());
    return Calibration::Unset();
  }
  // Decoded before the size is judged: a file of the wrong length is still used if its points are
  // valid.
  const Calibration calibration = Calibration::FromBytes(*bytes);
  const bool uncalibrated = !calibration.IsValid();
  std::string reason;
  // A wrong size takes precedence over bad reference points as the reason given. The note about
  // drawing uncalibrated depends on validity alone, so an over-long file with good points is
  // warned about without it.
  if (bytes->size() < Calibration::kFileSize) {
    reason = std::to_string(bytes->size()) + " bytes, not the " +
             std::to_string(Calibration::kFileSize) + " of a calibration file";
  } else if (bytes->size() > Calibration::kFileSize) {
    reason = "longer than the " + std::to_string(Calibration::kFileSize) +
             " bytes of a calibration file (the rest is ignored)";
  } else if (uncalibrated) {
    reason = "its reference points do not tie the map to the earth";
  }
  if (!reason.empty()) {
    std::fprintf(stderr, "pkurevo-tool render: warning: %s: %s%s\n", path.c_str(), reason.c_str(),
                 uncalibrated ? "; the map is drawn uncalibrated" : "");
  }
  return calibration;
}

// Every box is answered Ok, whatever its buttons, so nothing waits for a user, and its text goes
// to stderr.
class SilentUi final : public HeadlessUi {
 public:
  MessageResult MessageBox(const std::u16string& text, const std::u16string&, MessageButtons,
                           MessageIcon) override {
    std::fprintf(stderr, "pkurevo-tool: %s\n", Utf8FromUtf16(text).c_str());
    return MessageResult::Ok;
  }
};

int Render(const std::vector<std::string>& args) {
  Options o;
  std::string error;
  // Reports the precise mistake itself instead of going through UsageError, with status 2 to set
  // it apart from a failed render.
  if (!ParseOptions(args, o, error)) {
    std::fprintf(stderr, "pkurevo-tool render: %s\n", error.c_str());
    return 2;
  }
  // Headless: no display is needed to draw into memory.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // QGuiApplication keeps referring to argc and argv for as long as it lives, so they have static
  // storage, and the array ends in a null pointer as the one given to main does.
  static int argc = 1;
  static char name[] = "pkurevo-tool";
  static char* argv[] = {name, nullptr};
  // Has to come after the platform variable is set, because Qt picks its platform plugin while
  // this object is constructed.
  QGuiApplication app(argc, argv);

  MemorySettingsStore settings;
  SilentUi ui;
  CancellingDialogHost dialogs;
  CMyKurevoDoc document(DeviceFolders::FromEnvironment(), settings, ui);
  if (!o.track.empty() && !OpenTrackFile(o.track, document.track, &error, MmmZone())) {
    std::fprintf(stderr, "pkurevo-tool render: %s: %s\n", o.track.c_str(), error.c_str());
    return 1;
  }
  // Anything but Read is a failure here, a missing file included, since the user named it. The
  // reason may be empty, hence the fallback text.
  if (!o.landmarks.empty() &&
      ReadLandmarkFileAt(o.landmarks, document.landmarkCount, document.landmarks, &error) !=
          LandmarkReadResult::Read) {
    std::fprintf(stderr, "pkurevo-tool render: %s: %s\n", o.landmarks.c_str(),
                 error.empty() ? "cannot be read" : error.c_str());
    return 1;
  }
  std::string log;
  if (!o.nmea.empty()) {
    // The size limit handed over is 64 MiB, 64 shifted left by 20 bits. Reading happens before the
    // view is built, so a bad path fails early.
    auto bytes = ReadWholeFile(o.nmea, size_t{64} << 20, &error);
    if (!bytes) {
      std::fprintf(stderr, "pkurevo-tool render: %s: %s\n", o.nmea.c_str(), error.c_str());
      return 1;
    }
    log = RecordedLogText(*bytes);
  }

  QtDrawingContextFactory drawing;
  FixedSizeWindow window(o.size);
  SystemClock clock;
  SilentSoundPlayer sound;
  SilentSpeechOutput speech;
  // The objects handed to the view are declared above it and are therefore destroyed after it;
  // keep that order when adding a service.
  CMyKurevoView view(document, ViewServices{settings, ui, dialogs, drawing, window, clock, sound,
                                            speech, DeviceFolders::FromEnvironment()});
  if (!o.map.empty() && GeoMapReader::IsGeoMap(o.map)) {
    // A map with its own georeference, as the view loads it.
    GeoMap loaded;
    // Tiles are loaded straight into the view, while the surface, georeference and window arrive
    // in a local GeoMap and are moved over only on success.
    if (!GeoMapReader::Load(o.map, loaded, error, GeoMapReader::kMaxSurfaceBytes, view.map.tiles)) {
      std::fprintf(stderr, "pkurevo-tool render: %s: %s\n", o.map.c_str(), error.c_str());
      return 1;
    }
    view.map.mapSurface = std::move(loaded.surface);
    view.map.georeference = std::move(loaded.info.georeference);
    view.map.mapWindow = std::move(loaded.window);
    // Such a map brings its own georeference, so no .fix file is looked for and the calibration is
    // set to its default value.
    view.map.calibration = Calibration{};
  } else if (!o.map.empty()) {
    if (!PictureReader::Load(o.map, view.map.mapSurface, &error)) {
      std::fprintf(stderr, "pkurevo-tool render: %s: %s\n", o.map.c_str(), error.c_str());
      return 1;
    }
    view.map.calibration = ReadMapCalibration(o.map);
  }
  view.OnInitialUpdate();
  // Checked before any drawing, because a size that passed ParseOptions may still fail to get a
  // buffer.
  if (view.backBufferDc() == nullptr) {
    std::fprintf(stderr, "pkurevo-tool render: no back buffer of %dx%d\n", o.size.width,
                 o.size.height);
    return 1;
  }
  if (!o.nmea.empty()) {
    // The worker is wanted for its state: its factory yields no channel and it is not started
    // here. ReplayReceiver feeds the log into that state before the frame is drawn.
    view.receiver = std::make_unique<ReceiverWorker>(settings, [] { return nullptr; });
    MemoryByteSource source(std::move(log), MemoryByteSource::kSerialBytesPerCycle);
    ReplayReceiver(view.receiver->state, source);
  }
  view.display.zoomPercent = o.zoom;
  view.display.grid = o.grid >= 0;
  // Both options write the same field and --coords comes last: "--grid utm --coords dms" switches
  // the grid on but leaves Dms as the format.
  if (o.grid >= 0) view.options.coordinateFormat = o.grid;
  if (o.coords >= 0) view.options.coordinateFormat = o.coords;
  if (o.statusMode >= 0) {
    view.display.statusMode = o.statusMode;
    view.map.mapMode = false;
  } else {
    view.map.mapMode = true;
  }
  // Follows the zoom and mode settings above, and the position is set only once the range has been
  // updated.
  view.UpdateScrollRange();
  view.scroll().SetPosition(o.scroll, o.size);
  view.display.framePainted = true;
  view.Refresh(true);

  CMyKurevoView::PaintSource frame = view.PaintWindow();
  // This QImage only wraps the frame's pixels without copying them, so the view must keep them
  // until the image is saved. The stride is passed because rows may be longer than three bytes per
  // pixel.
  QImage image(frame.image.bits, frame.size.width, frame.size.height, frame.image.stride,
               QImage::Format_BGR888);
  QByteArray png;
  // The PNG is encoded into memory first, so a failed encoding never touches the output file.
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG") ||
      !WriteFileAtomically(
          o.out,
          std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(png.constData()),
                                   static_cast<size_t>(png.size())),
          &error)) {
    std::fprintf(stderr, "pkurevo-tool render: cannot write %s: %s\n", o.out.c_str(),
                 error.c_str());
    return 1;
  }
  view.receiver.reset();
  return 0;
}

// Stands below Render and needs no forward declaration, since Render does not refer to its own
// command.
const ToolCommandRegistration kRender{ToolCommand{
    {"render"},
    "[--map M.bmp] [--track T.mmm] [--landmarks L.mm4] [--zoom 25|50|100|200|300] [--scroll X,Y] "
    "[--size WxH] [--status-mode 0|1|2 --nmea LOG] [--grid utm|mgrs|jpr|latlon] "
    "[--coords utm|mgrs|jpr|dms|dd|dm] --out F.png",
    "draws one frame of the map view (map mode, or the status panels) as PNG",
    Render}};

}  // namespace
