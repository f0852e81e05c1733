/*
 * Decides which files count as maps with their own georeference and hands the reading of them to a
 * GDAL module opened with dlopen. Files are told apart by name and neighbouring files alone, which
 * loads nothing; Describe and Load go through Module(), whose first call searches the candidates
 * and keeps the outcome, good or bad. Both then call the module's function table, or pass on the
 * stored error text when there is none.
 */
#include "maps/GeoMapReader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <utility>
#include <vector>

#include "base/FileIo.h"
#include "base/Text.h"
#include "maps/GeoMapModule.h"
#include "maps/PictureReader.h"

#ifndef PK_INSTALL_MODULEDIR
#define PK_INSTALL_MODULEDIR "lib/pkurevo"
#endif
#ifndef PK_BUILD_TREE
#define PK_BUILD_TREE ""
#endif

namespace {

constexpr std::string_view kGeoExtensions[] = {".tif", ".tiff", ".map", ".kml", ".kmz", ".mbtiles"};

bool HasWorldFile(const std::string& path) {
  const size_t dot = path.rfind('.');
  // The dot is counted, so the extension needs two characters or more: ".jpg" gives 4 and passes,
  // ".j" gives 2 and is refused.
  if (dot == std::string::npos || path.size() - dot < 3) return false;
  const std::string ext = path.substr(dot + 1);
  const std::string base = PathWithoutExtension(path);
  // ".jgw" (first and last letter and "w"), ".jpgw" and ".wld", in either case.
  const std::string shortForm = std::string{ext.front(), ext.back()} + "w";
  for (const std::string& e : {shortForm, ext + "w", std::string("wld")}) {
    std::string lower = e, upper = e;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (FileExists(base + "." + lower) || FileExists(base + "." + upper)) return true;
  }
  return false;
}

// The folder of the running program.
std::string ProgramFolder() {
  std::vector<char> buffer(4096);
  // readlink writes no terminating zero, so the string below is built from the returned length.
  const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) return {};
  std::string path(buffer.data(), static_cast<size_t>(n));
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Where the module is looked for: PKUREVO_GDAL_MODULE when set; else beside the installed
// program (bin/../LIBDIR/pkurevo), or for a program of the build tree, in the tree's LIBDIR.
std::vector<std::string> ModuleCandidates() {
  // A set variable replaces the whole search: if its file fails to load, no other place is tried.
  if (const char* chosen = std::getenv("PKUREVO_GDAL_MODULE"); chosen && *chosen) {
    return {chosen};
  }
  std::vector<std::string> candidates;
  const std::string folder = ProgramFolder();
  if (folder.empty()) return candidates;
  candidates.push_back(folder + "/../" + PK_INSTALL_MODULEDIR + "/" + kGeoMapModuleName);
  const std::string tree = PK_BUILD_TREE;
  // The slash is part of the comparison so that a tree /b/app does not claim a program in /b/app2.
  if (!tree.empty() && folder.compare(0, tree.size() + 1, tree + "/") == 0) {
    candidates.push_back(tree + "/" + PK_INSTALL_MODULEDIR + "/" + kGeoMapModuleName);
  }
  return candidates;
}

// The module binds to the program's tile cache and georeferences; a program that reads maps
// through it links their code in even where it calls neither itself.
[[gnu::used]] const void* const kForTheModule[] = {
    reinterpret_cast<const void*>(&TileCache::NewMapId),
    reinterpret_cast<const void*>(&ProjectedGeoreference::Make)};

struct LoadedModule {
  const GeoMapModule* module = nullptr;
  std::string error;  // why there is none
};

// Loaded once and kept for the program's life: the maps' windows and georeferences run its
// code.
const LoadedModule& Module() {
  // The language runs this initialiser once even when several threads arrive together; the others
  // wait. A failure is kept too, so a module installed later is found only after a restart.
  static const LoadedModule loaded = [] {
    LoadedModule result;
    std::string why = "見つかりません";
    for (const std::string& path : ModuleCandidates()) {
      if (!FileExists(path)) continue;
      // RTLD_NOW makes an unresolved function fail here, where the next candidate can still be
      // tried, and not in the middle of a later read.
      void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (!handle) {
        const char* text = ::dlerror();
        why = text ? std::string(text).substr(0, 300) : path;
        continue;
      }
      using Entry = const GeoMapModule* (*)();
      auto entry = reinterpret_cast<Entry>(::dlsym(handle, kGeoMapModuleEntry));
      const GeoMapModule* module = entry ? entry() : nullptr;
      // The version is compared before describe or load is touched, as another build may lay them
      // out differently.
      if (!module || module->version != kGeoMapModuleVersion) {
        why = path + " は別の版です";
        ::dlclose(handle);
        continue;
      }
      // The handle stays open from here on, since the pointers in result.module lead into the
      // library.
      result.module = module;
      return result;
    }
    result.error =
        std::string("GDAL の部品 ") + kGeoMapModuleName + " を読み込めません（" + why + "）";
    return result;
  }();
  return loaded;
}

}  // namespace

bool GeoMapReader::IsGeoMapName(std::string_view name) {
  for (std::string_view e : kGeoExtensions) {
    if (HasExtension(name, e)) return true;
  }
  return false;
}

bool GeoMapReader::IsGeoMap(const std::string& path) {
  if (IsGeoMapName(path)) return true;
  // The world file replaces the picture's extension while ".fix" is added to the full name: a.jpg
  // with a.jgw is such a map until a.jpg.fix exists.
  return IsMapPicture(path) && !FileExists(path + ".fix") && HasWorldFile(path);
}

std::string GeoMapReader::NamePatterns() {
  std::string patterns;
  for (std::string_view e : kGeoExtensions) {
    if (!patterns.empty()) patterns += ' ';
    patterns += "*";
    patterns += e;
  }
  return patterns;
}

bool GeoMapReader::Describe(const std::string& path, GeoMapInfo& info, std::string& error) {
  const LoadedModule& loaded = Module();
  if (!loaded.module) {
    error = loaded.error;
    return false;
  }
  return loaded.module->describe(path, info, error);
}

bool GeoMapReader::Load(const std::string& path, GeoMap& map, std::string& error,
                        int64_t maxSurfaceBytes, std::shared_ptr<TileCache> tiles) {
  const LoadedModule& loaded = Module();
  if (!loaded.module) {
    // Without the module the surface is released, and the map's other fields stay as the caller
    // passed them.
    map.surface.Release();
    error = loaded.error;
    return false;
  }
  return loaded.module->load(path, map, error, maxSurfaceBytes, std::move(tiles));
}
