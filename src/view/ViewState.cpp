/*
 * Fills one record with the marker pictures from the program's resources and returns it by value.
 */
#include "view/ViewState.h"

ViewIcons ViewIcons::Load() {
  ViewIcons icons;
  icons.satelliteIcon = LoadPictureResource(picture::kSatellite);
  icons.satelliteIconDim = LoadPictureResource(picture::kSatelliteDim);
  icons.flagIcon = LoadPictureResource(picture::kFlag);
  icons.flagIconPassed = LoadPictureResource(picture::kFlagPassed);
  icons.startMarker = LoadPictureResource(picture::kStartMarker);
  icons.endMarker = LoadPictureResource(picture::kEndMarker);
  // Measured from flagIcon, so it must come after that load; the size of flagIconPassed is not
  // consulted.
  icons.flagIconSize = Extent{icons.flagIcon.width(), icons.flagIcon.height()};
  return icons;
}
