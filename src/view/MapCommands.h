#pragma once

#include <string>

class CMyKurevoView;
class CommandTable;
class SettingsStore;
class Ui;

// The map commands: "地図 読取" (a picture the user chooses), "地図 破棄" and "地図の検索" (the
// catalogued maps holding the current or the pointed position).
class MapCommands {
 public:
  // Registers the handlers into table; everything must outlive the commands.
  MapCommands(CMyKurevoView& view, CommandTable& table, SettingsStore& settings, Ui& ui);
  MapCommands(const MapCommands&) = delete;
  MapCommands& operator=(const MapCommands&) = delete;

  // A picture chosen by the user becomes the map and BMP/LAST.
  void ChooseAndLoadMap();
  // The picture at path becomes the map and BMP/LAST, as after the chooser.
  void LoadMap(const std::u16string& path);
  // The map is released; its paths and calibration stay.
  void DiscardMap();
  // Offers the catalogued maps holding the current or the pointed position, one after the
  // other, and switches to the first the user takes.
  void SearchMap();

 private:
  // Where the chooser starts: the maps' folder, else the current map's, else the documents.
  std::string MapChooserFolder() const;

  CMyKurevoView& view_;
  SettingsStore& settings_;
  Ui& ui_;
};
