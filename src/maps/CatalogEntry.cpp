/*
 * Extracts an entry's path text and tests positions against its bounds.
 */
#include "maps/CatalogEntry.h"

#include <algorithm>

std::u16string CatalogEntry::Path() const {
  // With no NUL in the array, all 260 units are taken.
  const auto end = std::find(path.begin(), path.end(), u'\0');
  return std::u16string(path.begin(), end);
}

bool CatalogEntry::Contains(double latitude, double longitude) const {
  return latitude >= latMin && latitude <= latMax && longitude >= lonMin && longitude <= lonMax;
}
