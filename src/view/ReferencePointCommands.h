#pragma once

#include <cstdint>
#include <optional>

#include "geo/Calibration.h"

class CMyKurevoView;
class CommandTable;
class DialogHost;
class Ui;

// The reference point commands: "地図基点設定", the two points of the map's calibration set
// from a tapped pixel (through the reference point dialog or from the track's ends) and the
// nudges of "基１" and "基２" pixel by pixel. Every change that leaves both points set is
// written to the calibration file.
class ReferencePointCommands {
 public:
  // Registers the handlers into table; everything must outlive the commands.
  ReferencePointCommands(CMyKurevoView& view, CommandTable& table, Ui& ui, DialogHost& dialogs);
  ReferencePointCommands(const ReferencePointCommands&) = delete;
  ReferencePointCommands& operator=(const ReferencePointCommands&) = delete;

 private:
  void Add(CommandTable& table);
  // The dialog on the tapped pixel; the point on OK.
  std::optional<ReferencePoint> AskReference();
  void SetReferenceFromDialog(ReferencePoint& point);
  // A third or further point through the dialog; the residuals of the fit are told.
  void AddReferenceFromDialog();
  // After a change of the two points: the further points fitted again with them.
  void Refit();
  void SetReferenceFromTrack(ReferencePoint& point, int32_t trackIndex);
  // Sets point and recomputes the calibration; true when it now holds both points, and was
  // written to the calibration file.
  bool SetReference(ReferencePoint& point, const ReferencePoint& value);
  void NudgeReference(int32_t& coordinate, int32_t step);

  CMyKurevoView& view_;
  Ui& ui_;
  DialogHost& dialogs_;
};
