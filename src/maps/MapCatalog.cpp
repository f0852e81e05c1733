#include "maps/MapCatalog.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>

#include "base/FileIo.h"
#include "base/Text.h"
#include "geo/Calibration.h"
#include "geo/CalibrationGeoreference.h"
#include "maps/GeoMapReader.h"
#include "maps/PictureReader.h"

namespace {

bool IsRegularFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Pictures of the folder in name order (the order of a directory listing means nothing).
std::vector<std::string> Pictures(const std::string& folder) {
  std::vector<std::string> names;
  if (folder.empty()) return names;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return names;
  while (const dirent* item = ::readdir(dir)) {
    std::string name = item->d_name;
    if ((IsMapPicture(name) || GeoMapReader::IsGeoMapName(name)) && IsRegularFile(folder + name)) {
      names.push_back(std::move(name));
    }
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

// The first 80 bytes of the calibration file, the rest zero; false when it cannot be opened
// (or is no regular file: a FIFO must not hold the worker).
bool ReadCalibration(const std::string& path, Calibration& calibration) {
  const auto bytes = ReadFilePrefix(path, Calibration::kFileSize);
  if (!bytes) return false;
  calibration = Calibration::FromBytes(*bytes);
  return true;
}

}  // namespace

MapCatalog::MapCatalog(DeviceFolders folders) : folders_(std::move(folders)) {}

MapCatalog::~MapCatalog() { Stop(); }

void MapCatalog::SetFolder(std::u16string_view text) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    folder_ = text;
    // A path of this machine may end with its own separator instead.
    if (!folder_.empty() && folder_.back() != u'\\' && folder_.back() != u'/') folder_ += u'\\';
    ++generation_;
  }
  Wake();
}

std::u16string MapCatalog::folder() const {
  std::lock_guard<std::mutex> guard(lock_);
  return folder_;
}

bool MapCatalog::CopyEntry(int32_t index, CatalogEntry& entry) const {
  std::lock_guard<std::mutex> guard(lock_);
  if (index < 0 || index >= count_.load(std::memory_order_relaxed)) return false;
  entry = entries_[static_cast<size_t>(index)];
  return true;
}

std::vector<CatalogEntry> MapCatalog::Entries() const {
  std::lock_guard<std::mutex> guard(lock_);
  const int32_t n = count_.load(std::memory_order_relaxed);
  return std::vector<CatalogEntry>(entries_.begin(), entries_.begin() + n);
}

// One scan. Paths are built from the folder as it was when the scan began, so an entry
// always names a file of the folder that was searched.
void MapCatalog::Run() {
  std::u16string folder;
  uint64_t generation = 0;
  {
    std::lock_guard<std::mutex> guard(lock_);
    count_.store(0, std::memory_order_release);
    folder = folder_;
    generation = generation_;
  }
  const std::string where = folders_.Translate(std::u16string_view(folder));
  int32_t found = 0;
  // Listing a large folder takes its time too: the task runs from before it.
  ProgressTask* progress = progress_.get();
  if (progress) progress->Begin();
  const std::vector<std::string> pictures = Pictures(where);
  if (progress) progress->SetTotal(static_cast<int64_t>(pictures.size()));
  int64_t looked = 0;
  for (const std::string& name : pictures) {
    if (found == kMaxEntries) break;
    if (progress && progress->CancelRequested()) break;
    // A close does not wait for the rest of a large folder's checks.
    if (WaitForStop(std::chrono::milliseconds(0))) {
      if (progress) progress->End();
      return;
    }
    CatalogEntry entry;
    const bool catalogued = Catalogue(where + name, entry);
    if (progress) progress->Advance(++looked);
    if (!catalogued) continue;
    std::lock_guard<std::mutex> guard(lock_);
    if (generation_ != generation) {  // a new folder: the next scan is on its way
      if (progress) progress->End();
      return;
    }
    entries_[static_cast<size_t>(found)] = entry;
    count_.store(++found, std::memory_order_release);
  }
  if (progress) progress->End();
  completedScans_.fetch_add(1, std::memory_order_acq_rel);
}

bool MapCatalog::Catalogue(const std::string& picture, CatalogEntry& entry) {
  const std::u16string path = Utf16FromUtf8(picture);
  if (path.size() >= CatalogEntry::kPathUnits) return false;  // cannot be held whole
  // A name that is not UTF-8 (copied from another system) has no text form that names it
  // again: its entry would offer a map that cannot be opened.
  if (Utf8FromUtf16(path) != picture) return false;
  if (GeoMapReader::IsGeoMap(picture)) {
    if (!CatalogueGeoMap(picture, entry)) return false;
  } else if (!CatalogueDeviceMap(picture, entry)) {
    return false;
  }
  std::copy(path.begin(), path.end(), entry.path.begin());
  entry.path[path.size()] = u'\0';
  return true;
}

// The extent of its own georeference, and the detail at its centre in the device maps' terms.
bool MapCatalog::CatalogueGeoMap(const std::string& picture, CatalogEntry& entry) {
  struct stat file {};
  if (::stat(picture.c_str(), &file) != 0) return false;
  const int64_t modifiedNs = int64_t{file.st_mtim.tv_sec} * 1000000000 + file.st_mtim.tv_nsec;
  // A world file's picture is read again every time: its georeference lives in the files
  // beside it, whose changes its own size and time do not show.
  KnownGeoMap scratch;
  KnownGeoMap& known = GeoMapReader::IsGeoMapName(picture) ? knownGeoMaps_[picture] : scratch;
  if (known.size == file.st_size && known.modifiedNs == modifiedNs && known.modifiedNs != 0) {
    entry = known.entry;
    return known.catalogued;
  }
  known = KnownGeoMap{file.st_size, modifiedNs, false, {}};
  GeoMapInfo info;
  std::string error;
  if (!GeoMapReader::Describe(picture, info, error)) return false;
  ProjectedGeoreference::Footprint f;
  if (!info.georeference->FootprintOf(info.width, info.height, f)) return false;
  entry.latMin = f.latMin;
  entry.latMax = f.latMax;
  entry.lonMin = f.lonMin;
  entry.lonMax = f.lonMax;
  entry.metresPerPixel = f.metresPerPixel;
  entry.resolution = RowsPerArcSecond(f.metresPerPixel, (f.latMin + f.latMax) / 2);
  entry.kind = info.kind;
  entry.projection = info.projection;
  known.catalogued = true;
  known.entry = entry;
  return true;
}

bool MapCatalog::CatalogueDeviceMap(const std::string& picture, CatalogEntry& entry) const {
  Calibration calibration;
  if (!ReadCalibration(picture + ".fix", calibration)) return false;
  PictureReader::Size size;
  if (!PictureReader::ReadSize(picture, size)) return false;  // no size, no extent
  // A picture whose data the reader refuses would be offered by the automatic choice and
  // the map search, and then fail to load: it is left out.
  if (!PictureReader::Check(picture)) return false;

  // Corners (0, 0) and (W, H): the far corner is the picture's edge, not its last pixel.
  double lat0 = 0, lon0 = 0, lat1 = 0, lon1 = 0;
  CalibrationGeoreference georeference(calibration);
  georeference.PixelToPosition(0, 0, lat0, lon0);
  georeference.PixelToPosition(size.width, size.height, lat1, lon1);
  entry.resolution = size.height / (lat0 - lat1);
  if (entry.resolution < 0) entry.resolution = -entry.resolution;
  entry.latMin = std::min(lat0, lat1);
  entry.latMax = std::max(lat0, lat1);
  entry.lonMin = std::min(lon0, lon1);
  entry.lonMax = std::max(lon0, lon1);
  return true;
}
