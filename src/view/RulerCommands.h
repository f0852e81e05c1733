#pragma once

class CMyKurevoView;
class CommandTable;
class Ui;

// "距離を測る" of the tap-and-hold menu: the ruler on from the tapped point, off again by the
// menu or Escape; its line kept as landmarks ("測った線を目印に") or appended to the track
// ("測った線を軌跡に").
class RulerCommands {
 public:
  RulerCommands(CMyKurevoView& view, CommandTable& table, Ui& ui);
  RulerCommands(const RulerCommands&) = delete;
  RulerCommands& operator=(const RulerCommands&) = delete;

 private:
  void ToLandmarks();
  void ToTrack();

  CMyKurevoView& view_;
  Ui& ui_;
};
