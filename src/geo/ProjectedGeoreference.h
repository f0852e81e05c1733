#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "geo/Georeference.h"

// A map's own georeference: an affine transform from pixels to coordinates of the map's
// projection (the six numbers GDAL calls a geotransform: x = g0 + column × g1 + row × g2,
// y = g3 + column × g4 + row × g5), and the projection to WGS 84 through PROJ, datum shift
// included. Rotated and skewed sheets are affine too.
//
// One object is used by one thread at a time (it has a PROJ context of its own); it may be
// made on one thread and handed to another.
class ProjectedGeoreference final : public Georeference {
 public:
  using Affine = std::array<double, 6>;

  ~ProjectedGeoreference() override;
  ProjectedGeoreference(const ProjectedGeoreference&) = delete;
  ProjectedGeoreference& operator=(const ProjectedGeoreference&) = delete;

  // The projection as PROJ takes it (WKT, "EPSG:nnnn", a PROJ string). Null, with error set,
  // when the transform has no inverse (a zero pixel size), is not finite, or PROJ knows no
  // way from the projection to WGS 84.
  static std::unique_ptr<ProjectedGeoreference> Make(const Affine& affine,
                                                     const std::string& projection,
                                                     std::string& error);

  bool PixelToPosition(int32_t x, int32_t y, double& latitude, double& longitude) override;
  bool PositionToPixel(double latitude, double longitude, int32_t& x, int32_t& y) override;
  uint64_t Serial() const override { return serial_; }

  // The same at any point of the picture, and to the fraction of a pixel.
  bool PointToPosition(double column, double row, double& latitude, double& longitude);
  bool PositionToPoint(double latitude, double longitude, double& column, double& row);

  // The part of the earth a width x height picture shows: the smallest latitude and
  // longitude box holding its edges (sampled, as a projected edge need not be straight),
  // and the size of a pixel on the ground at its centre in metres (the square root of the
  // pixel's area, so a rotated sheet measures as an upright one). False when an edge point
  // does not convert.
  struct Footprint {
    double latMin = 0.0, latMax = 0.0, lonMin = 0.0, lonMax = 0.0;
    double metresPerPixel = 0.0;
  };
  bool FootprintOf(int32_t width, int32_t height, Footprint& footprint);

  // The projection's name as PROJ gives it ("JGD2011 / Japan Plane Rectangular CS IX").
  const std::string& projectionName() const { return projectionName_; }
  const Affine& affine() const { return affine_; }

 private:
  ProjectedGeoreference() = default;

  struct Proj;
  std::unique_ptr<Proj> proj_;
  Affine affine_{};
  Affine inverse_{};
  std::string projectionName_;
  uint64_t serial_ = 0;
};

// Metres on the ground per second of arc along the meridian and along the parallel at a
// latitude (seconds of arc), on the WGS 84 ellipsoid.
void MetresPerArcSecond(double latitudeArcsec, double& north, double& east);

// Rows per second of arc of latitude for a pixel of the given size on the ground at the given
// latitude: the catalogue's measure of detail, the same as the device's maps get.
double RowsPerArcSecond(double metresPerPixel, double latitudeArcsec);
