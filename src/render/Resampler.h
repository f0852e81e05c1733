#pragma once

#include "maps/DibSurface.h"
#include "render/DrawingContext.h"

// Scales the source rectangle `from` of the map into dest (the back buffer) by a box filter
// with 8 x 8 supersampling: every destination pixel of dest's area inside clip becomes the
// truncated average of 64 point samples, spread over `from` in steps of one eighth of a
// source pixel by integer error diffusion. Samples outside the source picture are black;
// `from` may reach beyond it on any side. An empty clipped area leaves dest unchanged.
//
// The result is exactly that of taking the 64 samples one by one; the work is not. Each
// destination pixel adds up the few source pixels it samples, each weighted by its number of
// samples, and a destination row that samples the same source rows as the row above is a
// copy of it. A large area is split into bands of rows over the CPUs this process may use.
void ResampleFrom(DibSurface& dest, const DibSurface& source, const Rect& clip, const Rect& from);

// The same in `parts` bands of rows, each but the first on a thread of its own; the result
// does not depend on the split.
void ResampleFrom(DibSurface& dest, const DibSurface& source, const Rect& clip, const Rect& from,
                  int parts);

// The instruction sets the resampler can work with, slowest first. Every path gives the same
// bytes; the fastest one the CPU has is used unless a caller (a test, a benchmark) asks for
// another.
enum class ResamplerPath { kPlain, kSse2, kSsse3, kAvx2 };
bool ResamplerPathSupported(ResamplerPath path);
ResamplerPath FastestResamplerPath();
// With `path` in place of the fastest; a path the CPU does not support falls back to the
// fastest one below it that it does.
void ResampleFrom(DibSurface& dest, const DibSurface& source, const Rect& clip, const Rect& from,
                  int parts, ResamplerPath path);
