#pragma once

#include <QPainter>
#include <QPoint>
#include <QSize>
#include <functional>
#include <optional>

#include "render/PixelStamp.h"

// Draws on a painter over a black and a white scratch image of the given size, the drawing's
// anchor (the point it is drawn at) being at anchor, and keeps what it set. Null when the
// drawing blends a pixel or reaches the scratch image's edge (a larger one might show more).
std::optional<PixelStamp> CaptureStamp(QSize scratch, QPoint anchor,
                                       const std::function<void(QPainter&)>& draw);
