#pragma once

#include "gps/FixSnapshot.h"

// A track slot holds exactly what the receiver hands out, so a snapshot goes straight in.
using TrackPoint = FixSnapshot;
