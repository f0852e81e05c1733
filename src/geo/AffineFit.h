#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "geo/ProjectedGeoreference.h"

// A scanned map tied to the earth by three or more reference points: the affine transform
// from pixels to WGS 84 degrees that fits them best (least squares), and how far each point
// lies from it, so that a mistyped point shows.
struct FitPoint {
  double latitude = 0.0;   // seconds of arc
  double longitude = 0.0;  // seconds of arc
  double x = 0.0;          // pixel column
  double y = 0.0;          // pixel row
};

struct AffineFit {
  ProjectedGeoreference::Affine affine{};  // column, row to longitude, latitude in degrees
  std::vector<double> residualMetres;      // per point, in the order given
};

// Nothing, with error set, for fewer than three points or points on one line.
std::optional<AffineFit> FitAffine(std::span<const FitPoint> points, std::string& error);
