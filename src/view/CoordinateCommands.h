#pragma once

class CMyKurevoView;
class CommandTable;
class SettingsStore;

// "グリッド表示" and "座標の表示" of "表示": the grid over the map, the form positions are shown
// and typed in, and the plane rectangular system it uses.
class CoordinateCommands {
 public:
  // Registers the handlers into table; view, table and settings must outlive the commands.
  CoordinateCommands(CMyKurevoView& view, CommandTable& table, SettingsStore& settings);
  CoordinateCommands(const CoordinateCommands&) = delete;
  CoordinateCommands& operator=(const CoordinateCommands&) = delete;

 private:
  CMyKurevoView& view_;
  SettingsStore& settings_;
};
