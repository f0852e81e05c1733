#include "data/GpxFile.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <pugixml.hpp>

#include "base/FileIo.h"
#include "base/Text.h"
#include "data/GpxValues.h"
#include "data/TrackFile.h"
#include "data/TrackStore.h"

namespace {

// 256 shifted by 20 bits is 268435456 bytes; ReadText passes it on as the limit for a whole file.
constexpr size_t kMaxGpxBytes = size_t{256} << 20;
constexpr char kPrefix[] = "pk";  // of the program's own elements, declared on <gpx>

// ---- writing

class StringWriter final : public pugi::xml_writer {
 public:
  // Called by pugixml with successive chunks of the output, so it has to append, not assign.
  void write(const void* data, size_t size) override {
    text.append(static_cast<const char*>(data), size);
  }
  std::string text;
};

// Returns a document holding the declaration and an empty <gpx> root. The gpx argument receives a
// handle into that document, so it is usable only while the returned document lives.
pugi::xml_document NewGpx(pugi::xml_node& gpx) {
  pugi::xml_document document;
  pugi::xml_node declaration = document.append_child(pugi::node_declaration);
  declaration.append_attribute("version") = "1.0";
  declaration.append_attribute("encoding") = "UTF-8";
  gpx = document.append_child("gpx");
  gpx.append_attribute("version") = "1.1";
  gpx.append_attribute("creator") = "pKurevo";
  gpx.append_attribute("xmlns") = kGpxNamespace;
  gpx.append_attribute("xmlns:xsi") = "http://www.w3.org/2001/XMLSchema-instance";
  gpx.append_attribute("xsi:schemaLocation") =
      "http://www.topografix.com/GPX/1/1 http://www.topografix.com/GPX/1/1/gpx.xsd";
  return document;
}

std::string Text(const pugi::xml_document& document) {
  StringWriter writer;
  document.save(writer, "  ", pugi::format_indent, pugi::encoding_utf8);
  // The text is a member of a local object, which a plain return would copy; the move hands over
  // the buffer instead.
  return std::move(writer.text);
}

// pugixml escapes characters such as & and < when saving, so text goes in raw. It is passed as a C
// string and would end at a NUL; PlainText drops that character and ExactText writes it as %00.
void AddText(pugi::xml_node parent, const char* name, const std::string& text) {
  parent.append_child(name).text().set(text.c_str());
}

// Takes seconds of arc, the unit of the stored positions, and writes degrees: 127800 becomes
// 35.5000000. pugixml copies the value, so the temporary strings may die here.
void AddPosition(pugi::xml_node point, double latitude, double longitude) {
  point.append_attribute("lat") = gpx::FormatDegrees(latitude).c_str();
  point.append_attribute("lon") = gpx::FormatDegrees(longitude).c_str();
}

// Qualifies a field name with the prefix: "name" becomes "pk:name".
std::string Own(const char* field) { return std::string(kPrefix) + ":" + field; }

// ---- reading

std::string_view LocalName(const char* name) {
  // "pk:name" gives "name", and a name without a colon is returned whole. The view points into the
  // caller's string.
  const char* colon = std::strchr(name, ':');
  return colon ? std::string_view(colon + 1) : std::string_view(name);
}

// The namespace URI of an element, from the xmlns declarations on it and its ancestors.
std::string_view NamespaceOf(pugi::xml_node node) {
  const char* name = node.name();
  const char* colon = std::strchr(name, ':');
  const std::string declaration =
      colon ? "xmlns:" + std::string(name, static_cast<size_t>(colon - name)) : "xmlns";
  // Walking outwards from the element makes the nearest declaration win, as XML scoping demands.
  // An element with no matching declaration gets an empty URI.
  for (pugi::xml_node n = node; n; n = n.parent()) {
    if (pugi::xml_attribute a = n.attribute(declaration.c_str())) return a.value();
  }
  return {};
}

bool IsGpxNamespace(std::string_view uri) {
  // An empty URI is accepted so that files that declare no namespace can still be read.
  return uri.empty() || uri == kGpxNamespace || uri == kGpx10Namespace;
}

// The GPX elements named so among node's children, in order.
std::vector<pugi::xml_node> Children(pugi::xml_node node, std::string_view name) {
  std::vector<pugi::xml_node> found;
  for (pugi::xml_node child : node.children()) {
    // The namespace test keeps out an element of another vocabulary that merely shares the local
    // name. It comes last because it climbs the ancestors.
    if (child.type() == pugi::node_element && LocalName(child.name()) == name &&
        IsGpxNamespace(NamespaceOf(child))) {
      found.push_back(child);
    }
  }
  return found;
}

pugi::xml_node Child(pugi::xml_node node, std::string_view name) {
  const auto found = Children(node, name);
  // Without a match this is a null node, which tests false and whose text reads as an empty
  // string, so callers can use it unchecked.
  return found.empty() ? pugi::xml_node() : found.front();
}

// The program's own element with the landmark fields, inside <extensions>.
pugi::xml_node OwnExtension(pugi::xml_node point, std::string_view name) {
  // Looks through all <extensions> blocks of the point, since other programs' data may stand
  // beside the landmark element. The first match is taken.
  for (pugi::xml_node extensions : Children(point, "extensions")) {
    for (pugi::xml_node child : extensions.children()) {
      if (child.type() == pugi::node_element && LocalName(child.name()) == name &&
          NamespaceOf(child) == kPkurevoGpxNamespace) {
        return child;
      }
    }
  }
  return {};
}

// An own field by its local name, whatever prefix the file gives the namespace.
pugi::xml_node OwnField(pugi::xml_node extension, std::string_view name) {
  // A null extension has no children, so a waypoint without own data simply finds no field here.
  for (pugi::xml_node child : extension.children()) {
    if (child.type() == pugi::node_element && LocalName(child.name()) == name) return child;
  }
  return {};
}

// Returns false in every case, so a bool reader can set the message and leave in one statement. A
// null error drops the message.
bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

// The parsed document's <gpx> root, or nothing with error set. Given a text of its own
// (inPlace), the document parses it where it is instead of copying it: a GPX file of a year
// of tracks is a hundred megabytes and more.
pugi::xml_node GpxRoot(pugi::xml_document& document, std::string_view text, std::string* error,
                       std::string* inPlace = nullptr) {
  const pugi::xml_parse_result result =
      inPlace ? document.load_buffer_inplace(inPlace->data(), inPlace->size(), pugi::parse_default,
                                             pugi::encoding_auto)
              : document.load_buffer(text.data(), text.size(), pugi::parse_default,
                                     pugi::encoding_auto);
  if (!result) {
    Fail(error, std::string("not a GPX file: the XML is damaged (") + result.description() +
                    " at byte " + std::to_string(result.offset) + ")");
    return {};
  }
  pugi::xml_node root = document.document_element();
  if (!root || LocalName(root.name()) != "gpx" || !IsGpxNamespace(NamespaceOf(root))) {
    Fail(error,
         std::string("not a GPX file: its root element is <") + (root ? root.name() : "") + ">");
    return {};
  }
  return root;
}

bool ReadPosition(pugi::xml_node point, double& latitude, double& longitude, std::string* error,
                  const std::string& what) {
  // A missing attribute reads as an empty string, which ParseDegrees refuses, so absent and
  // malformed coordinates end in the same error. The outputs are set only when both values parsed.
  const auto lat = gpx::ParseDegrees(point.attribute("lat").value());
  const auto lon = gpx::ParseDegrees(point.attribute("lon").value());
  if (!lat || !lon) return Fail(error, what + " has no valid lat and lon");
  latitude = *lat;
  longitude = *lon;
  return true;
}

}  // namespace

std::string EncodeGpxTrack(std::span<const TrackPoint> points) {
  return EncodeGpxTrack(points, {});
}

namespace {

// The prefix of a qualified name ("" for none).
std::string_view PrefixOf(const char* name) {
  const char* colon = std::strchr(name, ':');
  return colon ? std::string_view(name, static_cast<size_t>(colon - name)) : std::string_view();
}

// Whether child, of a parent in the GPX namespace, is in it too. The same prefix with no
// declaration of its own is the parent's namespace: asked so, a point's children cost no
// walk up the tree.
bool InGpxNamespace(pugi::xml_node child, pugi::xml_node parent) {
  if (!child.first_attribute() && PrefixOf(child.name()) == PrefixOf(parent.name())) return true;
  return IsGpxNamespace(NamespaceOf(child));
}

// What reading one point found: kept, a value dropped, or the point dropped.
struct PointReader {
  GpxTrack& track;

  void Read(pugi::xml_node point) {
    TrackPoint p;
    const auto lat = gpx::ParseDegrees(point.attribute("lat").value());
    const auto lon = gpx::ParseDegrees(point.attribute("lon").value());
    // GPX bounds them so; a track file holding a point off the earth would not open again.
    if (!lat || !lon || std::fabs(*lat) > 90.0 * 3600.0 || std::fabs(*lon) > 180.0 * 3600.0) {
      ++track.droppedPoints;
      return;
    }
    p.latitude = *lat;
    p.longitude = *lon;
    bool seenEle = false, seenTime = false;
    for (pugi::xml_node child = point.first_child(); child; child = child.next_sibling()) {
      if (child.type() != pugi::node_element) continue;
      const std::string_view name = LocalName(child.name());
      if (name == "ele" && !seenEle && InGpxNamespace(child, point)) {
        seenEle = true;
        if (const auto altitude = gpx::ParseReal(child.text().get())) {
          p.altitude = *altitude;
        } else {
          ++track.droppedValues;
        }
      } else if (name == "time" && !seenTime && InGpxNamespace(child, point)) {
        seenTime = true;
        const auto utc = gpx::ParseUtc(child.text().get());
        const auto fix = utc ? CalendarTimeIn(*utc) : std::nullopt;
        if (fix) {
          p.time = *fix;
        } else {
          ++track.droppedValues;
        }
      }
    }
    track.points.push_back(p);
  }
};

void BeginSegment(GpxTrack& track, bool route) {
  const auto first = static_cast<int32_t>(std::min<size_t>(track.points.size(), INT32_MAX));
  if (!track.segments.empty() && track.segments.back().first == first) {
    track.segments.back().route = route;  // the segment before had no points
  } else if (first > 0 || route) {
    track.segments.push_back(TrackSegment{first, route});
  }
}

bool IsRouteTrack(pugi::xml_node trk) {
  pugi::xml_node type = Child(trk, "type");
  return type && std::string_view(type.text().get()) == "route";
}

}  // namespace

std::string EncodeGpxTrack(std::span<const TrackPoint> points,
                           std::span<const TrackSegment> segments) {
  // Written as text, not built as a document: a million points as XML nodes take most of a
  // gigabyte and seconds. The text is what the document would save (indented by two spaces),
  // and the <gpx> element with its namespaces is the document's own.
  pugi::xml_node gpx;
  std::string text = Text(NewGpx(gpx));
  const size_t close = text.rfind(" />");
  if (close == std::string::npos) return text;
  text.resize(close);
  text += ">\n";
  // Segments follow one another in one <trk>; a route stands in a <trk> of its own, typed
  // "route" (a <rte> would have to come before every <trk> and lose its place).
  const auto count = static_cast<int32_t>(std::min<size_t>(points.size(), INT32_MAX));
  std::vector<TrackSegmentRange> ranges = SegmentRanges(count, segments);
  if (ranges.empty()) ranges.push_back(TrackSegmentRange{});  // an empty track's empty segment
  text.reserve(text.size() + points.size() * 150);
  bool inTrack = false, routeTrack = false;
  for (const TrackSegmentRange& range : ranges) {
    if (!inTrack || range.route || routeTrack) {
      if (inTrack) text += "  </trk>\n";
      text += "  <trk>\n";
      if (range.route) text += "    <type>route</type>\n";
      inTrack = true;
      routeTrack = range.route;
    }
    if (range.end <= range.first) {
      text += "    <trkseg />\n";
      continue;
    }
    text += "    <trkseg>\n";
    for (int32_t i = range.first; i < range.end; ++i) {
      const TrackPoint& p = points[static_cast<size_t>(i)];
      text += "      <trkpt lat=\"";
      text += gpx::FormatDegrees(p.latitude);
      text += "\" lon=\"";
      text += gpx::FormatDegrees(p.longitude);
      text += "\">\n        <ele>";
      text += gpx::FormatReal(p.altitude);
      text += "</ele>\n        <time>";
      text += gpx::FormatUtc(p.time);
      text += "</time>\n      </trkpt>\n";
    }
    text += "    </trkseg>\n";
  }
  text += "  </trk>\n</gpx>\n";
  return text;
}

namespace {

std::optional<GpxTrack> DecodeTrack(std::string_view text, std::string* error,
                                    std::string* inPlace) {
  pugi::xml_document document;
  const pugi::xml_node root = GpxRoot(document, text, error, inPlace);
  if (!root) return std::nullopt;
  GpxTrack track;
  PointReader reader{track};
  // Routes and tracks in the file's order, each segment of each its own segment here.
  for (pugi::xml_node item = root.first_child(); item; item = item.next_sibling()) {
    if (item.type() != pugi::node_element) continue;
    const std::string_view name = LocalName(item.name());
    if (name == "rte" && InGpxNamespace(item, root)) {
      BeginSegment(track, true);
      ++track.routes;
      for (pugi::xml_node point = item.first_child(); point; point = point.next_sibling()) {
        if (point.type() == pugi::node_element && LocalName(point.name()) == "rtept" &&
            InGpxNamespace(point, item)) {
          reader.Read(point);
        }
      }
    } else if (name == "trk" && InGpxNamespace(item, root)) {
      const bool route = IsRouteTrack(item);
      for (pugi::xml_node segment = item.first_child(); segment; segment = segment.next_sibling()) {
        if (segment.type() != pugi::node_element || LocalName(segment.name()) != "trkseg" ||
            !InGpxNamespace(segment, item)) {
          continue;
        }
        BeginSegment(track, route);
        for (pugi::xml_node point = segment.first_child(); point; point = point.next_sibling()) {
          if (point.type() == pugi::node_element && LocalName(point.name()) == "trkpt" &&
              InGpxNamespace(point, segment)) {
            reader.Read(point);
          }
        }
      }
    }
  }
  // A mark after the last point (an empty last segment) marks nothing.
  const auto count = static_cast<int32_t>(std::min<size_t>(track.points.size(), INT32_MAX));
  std::erase_if(track.segments, [count](const TrackSegment& s) { return s.first >= count; });
  if (track.points.empty()) {
    Fail(error, track.droppedPoints > 0
                    ? std::to_string(track.droppedPoints) +
                          " track points, none with a valid lat and lon on the earth"
                    : std::string("no track points in the GPX file"));
    return std::nullopt;
  }
  track.pointsInFile = track.points.size();
  return track;
}

}  // namespace

std::optional<GpxTrack> DecodeGpxTrack(std::string_view text, std::string* error) {
  return DecodeTrack(text, error, nullptr);
}

// ReadLandmark starts from this value, so these settings also stand in for own fields that a file
// lacks. Members not set here keep what Landmark gives them.
Landmark DefaultGpxLandmark() {
  Landmark l;
  l.range = 1.2;
  l.visible = 1;
  l.displayBits = landmark_display::kDefault;
  return l;
}

std::string EncodeGpxLandmarks(int32_t count, const LandmarkSlots& slots) {
  pugi::xml_node gpx;
  pugi::xml_document document = NewGpx(gpx);
  gpx.append_attribute((std::string("xmlns:") + kPrefix).c_str()) = kPkurevoGpxNamespace;
  // Keeps the loop inside the slots whatever count says; a negative count writes no waypoints.
  count = std::clamp(count, 0, kLandmarkSlots);
  for (int32_t i = 0; i < count; ++i) {
    const Landmark& l = slots[static_cast<size_t>(i)];
    pugi::xml_node point = gpx.append_child("wpt");
    AddPosition(point, l.latitude, l.longitude);
    // A landmark never passed gets no <time>, as any date would look like a real pass. The own
    // lastPass field below still records the value.
    if (l.lastPass != kNeverPassed) AddText(point, "time", gpx::FormatUtc(l.lastPass));
    // <time>, <name>, <desc> and <extensions> follow the order the GPX schema sets for a waypoint.
    AddText(point, "name", gpx::PlainText(l.name));
    const std::u16string spoken = SpokenPart(l.text);
    if (!spoken.empty()) AddText(point, "desc", gpx::PlainText(spoken));
    pugi::xml_node own = point.append_child("extensions").append_child(Own("landmark").c_str());
    // The own copies use ExactText because <name> and <desc> lose control characters and lone
    // surrogates, and <desc> holds the spoken part alone.
    AddText(own, Own("name").c_str(), gpx::ExactText(l.name));
    AddText(own, Own("text").c_str(), gpx::ExactText(l.text));
    AddText(own, Own("spare").c_str(), gpx::ExactText(l.spare));
    AddText(own, Own("range").c_str(), gpx::FormatReal(l.range));
    AddText(own, Own("announced").c_str(), std::to_string(l.announced));
    AddText(own, Own("lastPass").c_str(), std::to_string(l.lastPass));
    AddText(own, Own("passCount").c_str(), std::to_string(l.passCount));
    AddText(own, Own("visible").c_str(), std::to_string(l.visible));
    AddText(own, Own("logMode").c_str(), std::to_string(l.logMode));
    AddText(own, Own("type").c_str(), std::to_string(l.type));
    AddText(own, Own("rearmMinutes").c_str(), std::to_string(l.rearmMinutes));
    AddText(own, Own("displayBits").c_str(), std::to_string(l.displayBits));
    AddText(own, Own("reserved").c_str(), std::to_string(l.reserved));
  }
  return Text(document);
}

namespace {

// Whether a standard element still shows what this program wrote there. The reader drops
// text of white space alone, so such a text reads back empty.
bool ShowsWhatWasWritten(const std::string& written, const pugi::xml_node& node) {
  const std::string read = node.text().get();
  if (written == read) return true;
  return read.empty() && written.find_first_not_of(" \t\r\n") == std::string::npos;
}

// The landmark of one waypoint. Where a standard element and the program's own copy of a
// field both exist, the own copy is taken only while the standard one still shows what
// this program wrote: a name or text changed in another program wins.
bool ReadLandmark(pugi::xml_node point, size_t index, Landmark& l, std::string* error) {
  const std::string what = "waypoint " + std::to_string(index + 1);
  l = DefaultGpxLandmark();
  if (!ReadPosition(point, l.latitude, l.longitude, error, what)) return false;
  const pugi::xml_node own = OwnExtension(point, "landmark");
  const pugi::xml_node name = Child(point, "name");
  const pugi::xml_node desc = Child(point, "desc");
  const pugi::xml_node time = Child(point, "time");

  const pugi::xml_node ownName = OwnField(own, "name");
  const std::u16string exactName = gpx::UnescapeExactText(ownName.text().get());
  if (ownName && (!name || ShowsWhatWasWritten(gpx::PlainText(exactName), name))) {
    l.name = exactName;
  } else if (name) {
    l.name = Utf16FromUtf8(name.text().get());
  } else {
    l.name = u"目印" + Utf16FromUtf8(std::to_string(index + 1));
  }

  const pugi::xml_node ownText = OwnField(own, "text");
  const std::u16string exactText = gpx::UnescapeExactText(ownText.text().get());
  const std::string descText = desc ? desc.text().get() : "";
  if (ownText && ShowsWhatWasWritten(gpx::PlainText(SpokenPart(exactText)), desc)) {
    l.text = exactText;
  } else {
    l.text = Utf16FromUtf8(descText);
    // The spoken part was changed elsewhere; the file reference stays.
    const size_t bar = exactText.find(u'|');
    if (ownText && bar != std::u16string::npos) l.text += exactText.substr(bar);
  }
  l.spare = gpx::UnescapeExactText(OwnField(own, "spare").text().get());

  // Numbers of the own fields: a field that is missing keeps the default, one that is not a
  // number in its range refuses the file. A negative lastPass is the signed count an older
  // writer printed for a time past 2038: the same 32 bits.
  auto number = [&](const char* field, int64_t low, int64_t high, auto& target) {
    const pugi::xml_node node = OwnField(own, field);
    if (!node) return true;
    const auto value = gpx::ParseInteger(node.text().get());
    if (!value || *value < low || *value > high) {
      return Fail(error, what + " has an invalid " + std::string(kPrefix) + ":" + field);
    }
    target = static_cast<std::remove_reference_t<decltype(target)>>(*value);
    return true;
  };
  if (!number("announced", INT32_MIN, INT32_MAX, l.announced) ||
      !number("lastPass", INT32_MIN, kLatestCalendarTime, l.lastPass) ||
      !number("passCount", 0, UINT16_MAX, l.passCount) || !number("visible", 0, 255, l.visible) ||
      !number("logMode", 0, 255, l.logMode) || !number("type", 0, 255, l.type) ||
      !number("rearmMinutes", 0, 255, l.rearmMinutes) ||
      !number("displayBits", 0, 255, l.displayBits) || !number("reserved", 0, 255, l.reserved)) {
    return false;
  }
  if (const pugi::xml_node range = OwnField(own, "range")) {
    const auto value = gpx::ParseReal(range.text().get());
    if (!value) return Fail(error, what + " has an invalid " + std::string(kPrefix) + ":range");
    l.range = *value;
  }
  // The own copy stands while <time> still shows it: as written here, or as an older writer
  // printed a time past 2038 (its signed count, a date in 1901).
  const bool ownPass = static_cast<bool>(OwnField(own, "lastPass"));
  const bool timeUnchanged =
      ownPass && (gpx::FormatUtc(l.lastPass) == time.text().get() ||
                  gpx::FormatUtc(static_cast<int32_t>(l.lastPass)) == time.text().get());
  if (time && !timeUnchanged) {
    const auto utc = gpx::ParseUtc(time.text().get());
    const std::optional<CalendarTime> pass = utc ? CalendarTimeIn(*utc) : std::nullopt;
    if (!pass) return Fail(error, what + " has an invalid <time>");
    l.lastPass = *pass;
  }
  return true;
}

}  // namespace

std::optional<std::vector<Landmark>> DecodeGpxLandmarks(std::string_view text, std::string* error) {
  pugi::xml_document document;
  const pugi::xml_node root = GpxRoot(document, text, error);
  if (!root) return std::nullopt;
  std::vector<Landmark> landmarks;
  for (pugi::xml_node point : Children(root, "wpt")) {
    Landmark l;
    // The number of landmarks read so far serves as the index for messages and default names. A
    // file without waypoints gives an empty list, not an error as for a track.
    if (!ReadLandmark(point, landmarks.size(), l, error)) return std::nullopt;
    landmarks.push_back(std::move(l));
  }
  return landmarks;
}

namespace {

// gzip's first two bytes.
bool IsGzip(std::span<const uint8_t> bytes) {
  return bytes.size() >= 2 && bytes[0] == 0x1f && bytes[1] == 0x8b;
}

std::optional<std::vector<uint8_t>> Gzip(std::span<const uint8_t> bytes, std::string* error) {
  z_stream z{};
  // 15 + 16: a window of 32 KB and the gzip wrapper.
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    Fail(error, "zlib cannot compress");
    return std::nullopt;
  }
  std::vector<uint8_t> out(deflateBound(&z, static_cast<uLong>(bytes.size())));
  z.next_in = const_cast<Bytef*>(bytes.data());
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  if (result != Z_STREAM_END) {
    Fail(error, "zlib cannot compress");
    return std::nullopt;
  }
  return out;
}

std::optional<std::string> Gunzip(std::span<const uint8_t> bytes, std::string* error) {
  z_stream z{};
  // 15 + 32: a window of 32 KB, the gzip or zlib wrapper as the stream has it.
  if (inflateInit2(&z, 15 + 32) != Z_OK) {
    Fail(error, "zlib cannot decompress");
    return std::nullopt;
  }
  std::string text;
  z.next_in = const_cast<Bytef*>(bytes.data());
  z.avail_in = static_cast<uInt>(std::min<size_t>(bytes.size(), UINT32_MAX));
  int result = Z_OK;
  while (result == Z_OK) {
    if (text.size() >= kMaxGpxBytes) break;
    const size_t done = text.size();
    const size_t room =
        std::min<size_t>(std::max<size_t>(bytes.size() * 4, 1 << 16), kMaxGpxBytes - done);
    text.resize(done + room);
    z.next_out = reinterpret_cast<Bytef*>(text.data() + done);
    z.avail_out = static_cast<uInt>(room);
    // Z_BUF_ERROR with room to write: the input ended before the stream did.
    result = inflate(&z, Z_NO_FLUSH);
    text.resize(done + room - z.avail_out);
  }
  inflateEnd(&z);
  if (result != Z_STREAM_END) {
    Fail(error, text.size() >= kMaxGpxBytes ? "the compressed GPX file unpacks to more than 256 MB"
                                            : "the compressed GPX file is damaged or cut short");
    return std::nullopt;
  }
  return text;
}

// A name ending in ".gz" is written gzip-compressed.
bool WriteText(const std::string& path, const std::string& text, std::string* error) {
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  if (HasExtension(path, ".gz")) {
    const auto packed = Gzip(bytes, error);
    return packed && WriteFileAtomically(path, *packed, error);
  }
  return WriteFileAtomically(path, bytes, error);
}

// A gzip-compressed file, whatever its name, is read unpacked.
std::optional<std::string> ReadText(const std::string& path, std::string* error) {
  const auto bytes = ReadWholeFile(path, kMaxGpxBytes, error);
  if (!bytes) return std::nullopt;
  if (IsGzip(*bytes)) {
    auto text = Gunzip(*bytes, error);
    if (!text && error) *error = path + ": " + *error;
    return text;
  }
  return std::string(bytes->begin(), bytes->end());
}

}  // namespace

bool WriteGpxTrack(const std::string& path, const TrackStore& store, std::string* error) {
  const int32_t count = store.Count();
  return WriteText(
      path,
      EncodeGpxTrack(std::span(store.points).first(static_cast<size_t>(count)), store.segments),
      error);
}

std::optional<GpxTrack> ReadGpxTrack(const std::string& path, std::string* error) {
  auto text = ReadText(path, error);
  if (!text) return std::nullopt;
  auto track = DecodeTrack(*text, error, &*text);
  if (!track && error) *error = path + ": " + *error;
  return track;
}

bool WriteGpxLandmarks(const std::string& path, int32_t count, const LandmarkSlots& slots,
                       std::string* error) {
  return WriteText(path, EncodeGpxLandmarks(count, slots), error);
}

std::optional<std::vector<Landmark>> ReadGpxLandmarks(const std::string& path, std::string* error) {
  const auto text = ReadText(path, error);
  if (!text) return std::nullopt;
  auto landmarks = DecodeGpxLandmarks(*text, error);
  if (!landmarks && error) *error = path + ": " + *error;
  return landmarks;
}

void TakeGpxTrack(const GpxTrack& track, TrackStore& store) {
  store.Assign(track.points, track.segments);
  // What is recorded next does not join the file's last point.
  store.BreakSegment();
}

void AppendGpxTrack(const GpxTrack& track, TrackStore& store) {
  const auto count = static_cast<int32_t>(std::min<size_t>(track.points.size(), INT32_MAX));
  for (const TrackSegmentRange& range : SegmentRanges(count, track.segments)) {
    store.BreakSegment(range.route);
    for (int32_t i = range.first; i < range.end; ++i) {
      store.AppendPoint(track.points[static_cast<size_t>(i)]);
    }
  }
  store.BreakSegment();
}

bool IsGpxName(const std::string& path) {
  return HasExtension(path, ".gpx") || HasExtension(path, ".gpx.gz");
}

bool SaveTrackByName(const std::string& path, const TrackStore& store, std::string* error,
                     const TrackZone& mmmZone) {
  return IsGpxName(path) ? WriteGpxTrack(path, store, error)
                         : SaveTrackFile(path, store, error, mmmZone);
}
