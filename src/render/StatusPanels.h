#pragma once

#include <cstdint>
#include <string>

#include "base/Clock.h"
#include "gps/ReceiverState.h"
#include "render/DrawingContext.h"
#include "render/Picture.h"

// The receiver's panels: in status mode a north arrow, a heading-up sky plot and the status
// lines; in map mode the blinking message shown while no position arrives yet.
//
// What the panels read and change of the view, handed in by the view for each frame.
struct StatusPanelView {
  DrawingContext& dc;
  Extent client;                    // the client rectangle at the moment of drawing
  ReceiverState* receiver;          // null while the receiver is stopped
  int32_t statusMode;               // 0, 1 or 2: what the status lines show
  int32_t trackCount;               // points of the document's track
  bool& framePainted;               // the last frame has reached the screen
  bool& blinkPhase;                 // alternates with every receiver message
  const Picture& satelliteIcon;     // with signal
  const Picture& satelliteIconDim;  // without
  const Clock& clock;
  bool restartUnscheduled = false;  // the restart after a power-off could not be scheduled
  // "座標の表示" (CoordinateFormat's numbers; 0 the lines as the device draws them) and the
  // plane rectangular system (0: chosen from the position).
  int32_t coordinateFormat = 0;
  int32_t jprSystem = 0;
  std::u16string receiverName = {};  // what the receiver's latest opening tried; may be empty
};

// The whole status frame, into a cleared back buffer.
void DrawStatusPanels(StatusPanelView& view);
// Points north on the heading-up plot: its length is the plot's horizon radius, half the
// smaller side of the client rectangle less 10.
void DrawNorthArrow(StatusPanelView& view);
// The status lines with the sky plot; drawn at most once per frame that reached the screen.
void DrawStatusText(StatusPanelView& view);
// The satellites of the table, heading-up: the direction of travel is at the top. Beside
// other systems each number carries its system's letter (G GPS, R GLONASS, E Galileo,
// C BeiDou, J QZSS, I NavIC); a GPS-only sky shows bare numbers.
void DrawSkyPlot(StatusPanelView& view);
// The blinking message over the map while the receiver delivers no position; true when a
// message was drawn. The receiver must be running.
bool DrawReceiverMessage(StatusPanelView& view);

// The signal colour of a satellite, red for a weak signal to blue from 50 dB; its blue
// part c (0..255) is 0 exactly when the dim picture is shown.
int32_t SignalLevel(int32_t snr);
Colour SignalColour(int32_t snr);
// Direction of a satellite on the heading-up plot: azimuth - course, brought to 360 or less.
double PlotDirection(double azimuth, double course);
