#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/DeviceFolders.h"
#include "base/ProgressTask.h"
#include "base/WorkerThread.h"
#include "maps/CatalogEntry.h"

// The map catalogue: a worker that scans the map folder for pictures (".bmp", ".png", ".jpg",
// ".jpeg", any case) with a calibration file beside them (the picture's name + ".fix"), and
// for maps with their own georeference (GeoMapReader: GeoTIFF, world files, OziExplorer,
// KML/KMZ, MBTiles), and keeps their extents, at most 120 of them, the first 120 by file name.
// A picture whose data does not decode is left out, so that no map is offered that cannot be
// loaded; of a map with its own georeference only the headers are read.
//
// The folder is a device-style text ("\My Documents\maps\") or a path of this machine; it is
// translated when scanned. Each SetFolder rescans: the catalogue empties and fills up again
// entry by entry, and a scan whose folder changes under it gives way to the next one.
//
// Readers on other threads take count() (published after its entry is complete) and copy
// entries out under the lock, which the scan holds only to store a finished entry: a rescan
// never changes an entry while it is read.
class MapCatalog final : public WorkerThread {
 public:
  static constexpr int32_t kMaxEntries = 120;

  explicit MapCatalog(DeviceFolders folders = DeviceFolders::FromEnvironment());
  ~MapCatalog() override;

  // Sets the folder ("\" appended unless the text is empty or ends with "\" or "/") and wakes the
  // worker to rescan.
  void SetFolder(std::u16string_view text);
  std::u16string folder() const;

  int32_t count() const { return count_.load(std::memory_order_acquire); }
  // False when index is not below count().
  bool CopyEntry(int32_t index, CatalogEntry& entry) const;
  std::vector<CatalogEntry> Entries() const;
  // Every scan reports on task: the pictures looked at of those in the folder. A stop asked
  // for ends the scan where it is, the catalogue keeping what it found (a later SetFolder
  // scans again). Before Start.
  void SetProgress(std::shared_ptr<ProgressTask> task) { progress_ = std::move(task); }

  // Scans run to their end so far (for callers that wait for one).
  uint64_t completedScans() const { return completedScans_.load(std::memory_order_acquire); }

 protected:
  void Run() override;

 private:
  bool Catalogue(const std::string& picture, CatalogEntry& entry);
  bool CatalogueDeviceMap(const std::string& picture, CatalogEntry& entry) const;
  bool CatalogueGeoMap(const std::string& picture, CatalogEntry& entry);

  const DeviceFolders folders_;
  mutable std::mutex lock_;
  std::atomic<int32_t> count_{0};
  std::array<CatalogEntry, kMaxEntries> entries_{};
  std::u16string folder_ = u"\\My Documents\\";
  uint64_t generation_ = 0;  // raised by SetFolder, under lock_
  std::atomic<uint64_t> completedScans_{0};
  std::shared_ptr<ProgressTask> progress_;
  // What the georeferenced maps' headers gave, by path, kept while the file keeps its size and
  // time (PROJ takes milliseconds per map to find its way to WGS 84). The worker's alone.
  struct KnownGeoMap {
    int64_t size = 0;
    int64_t modifiedNs = 0;
    bool catalogued = false;
    CatalogEntry entry;
  };
  std::unordered_map<std::string, KnownGeoMap> knownGeoMaps_;
};
