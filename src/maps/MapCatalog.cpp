#include "maps/MapCatalog.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>

#include "base/FileIo.h"
#include "base/Text.h"
#include "geo/Calibration.h"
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
    if (IsMapPicture(name) && IsRegularFile(folder + name)) names.push_back(std::move(name));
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
  for (const std::string& name : Pictures(where)) {
    if (found == kMaxEntries) break;
    // A close does not wait for the rest of a large folder's checks.
    if (WaitForStop(std::chrono::milliseconds(0))) return;
    CatalogEntry entry;
    if (!Catalogue(where + name, entry)) continue;
    std::lock_guard<std::mutex> guard(lock_);
    if (generation_ != generation) return;  // a new folder: the next scan is on its way
    entries_[static_cast<size_t>(found)] = entry;
    count_.store(++found, std::memory_order_release);
  }
  completedScans_.fetch_add(1, std::memory_order_acq_rel);
}

bool MapCatalog::Catalogue(const std::string& picture, CatalogEntry& entry) const {
  const std::u16string path = Utf16FromUtf8(picture);
  if (path.size() >= CatalogEntry::kPathUnits) return false;  // cannot be held whole
  // A name that is not UTF-8 (copied from another system) has no text form that names it
  // again: its entry would offer a map that cannot be opened.
  if (Utf8FromUtf16(path) != picture) return false;
  Calibration calibration;
  if (!ReadCalibration(picture + ".fix", calibration)) return false;
  PictureReader::Size size;
  if (!PictureReader::ReadSize(picture, size)) return false;  // no size, no extent
  // A picture whose data the reader refuses would be offered by the automatic choice and
  // the map search, and then fail to load: it is left out.
  if (!PictureReader::Check(picture)) return false;

  // Corners (0, 0) and (W, H): the far corner is the picture's edge, not its last pixel.
  double lat0 = 0, lon0 = 0, lat1 = 0, lon1 = 0;
  calibration.PixelToPosition(0, 0, lat0, lon0);
  calibration.PixelToPosition(size.width, size.height, lat1, lon1);
  entry.resolution = size.height / (lat0 - lat1);
  if (entry.resolution < 0) entry.resolution = -entry.resolution;
  entry.latMin = std::min(lat0, lat1);
  entry.latMax = std::max(lat0, lat1);
  entry.lonMin = std::min(lon0, lon1);
  entry.lonMax = std::max(lon0, lon1);
  std::copy(path.begin(), path.end(), entry.path.begin());
  entry.path[path.size()] = u'\0';
  return true;
}
