#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "data/Landmark.h"
#include "data/TrackStore.h"
#include "geo/Calibration.h"
#include "gps/ReceiverState.h"
#include "maps/DibSurface.h"
#include "render/MapRenderer.h"
#include "render/Picture.h"
#include "support/FakeClock.h"

// Everything a map frame reads, held by a test that changes it field by field: a 240 x 260
// back buffer, a map (none until the test makes one), the track, the landmarks and the
// receiver, the view's labels and the real pictures. The calibration puts one map pixel per
// second of arc, north up: pixel (x, y) is latitude 128400 - y and longitude 503100 + x.
struct FrameScene {
  FrameScene() {
    back.Create(240, 260);
    calibration.ref1 = ReferencePoint{128400.0, 503100.0, 0, 0};
    calibration.ref2 = ReferencePoint{127400.0, 504100.0, 1000, 1000};
    calibration.Recompute();
  }

  // The frame drawn through dc into target, converting through mapping.
  MapFrame Frame(DrawingContext& dc, DibSurface& target, Calibration& mapping) {
    return MapFrame{.dc = dc,
                    .backBuffer = target,
                    .mapSurface = map,
                    .calibration = mapping,
                    .clientWidth = 240,
                    .clientHeight = 260,
                    .client = Extent{240, 260},
                    .zoomPercent = zoom,
                    .scrollPosition = scroll,
                    .track = track,
                    .landmarks = std::span<const Landmark>(landmarks.data(),
                                                           static_cast<size_t>(landmarkCount)),
                    .receiver = running ? &receiver : nullptr,
                    .trackStart = trackStart,
                    .trackCursor = trackCursor,
                    .dateTimeLabel = dateTimeLabel,
                    .trackTimeLabels = trackTimeLabels,
                    .framePainted = framePainted,
                    .blinkPhase = blinkPhase,
                    .statusMode = statusMode,
                    .flagIcon = flag,
                    .flagIconPassed = flagPassed,
                    .flagIconSize = Extent{8, 16},
                    .startMarker = start,
                    .endMarker = end,
                    .satelliteIcon = satellite,
                    .satelliteIconDim = satelliteDim,
                    .clock = clock};
  }

  // A track point in the middle of map pixel (x, y).
  static TrackPoint At(int32_t x, int32_t y, CalendarTime time = 0, double altitude = 0.0) {
    TrackPoint p;
    p.time = time;
    p.latitude = 128400.0 - y - 0.5;
    p.longitude = 503100.0 + x + 0.5;
    p.altitude = altitude;
    return p;
  }

  DibSurface back, map;
  Calibration calibration;
  TrackStore track;
  LandmarkSlots landmarks;
  int32_t landmarkCount = 0;
  ReceiverState receiver;
  bool running = false;
  int32_t zoom = 100;
  Point scroll;
  int32_t trackStart = 0, trackCursor = 0;
  bool dateTimeLabel = false, trackTimeLabels = false, framePainted = true, blinkPhase = false;
  int32_t statusMode = 0;
  Picture flag = LoadPictureResource(picture::kFlag);
  Picture flagPassed = LoadPictureResource(picture::kFlagPassed);
  Picture start = LoadPictureResource(picture::kStartMarker);
  Picture end = LoadPictureResource(picture::kEndMarker);
  Picture satellite = LoadPictureResource(picture::kSatellite);
  Picture satelliteDim = LoadPictureResource(picture::kSatelliteDim);
  FakeClock clock{0, 32400};
};
