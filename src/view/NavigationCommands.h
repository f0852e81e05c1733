#pragma once

#include <cstdint>

class CMyKurevoView;
class CommandTable;
class SettingsStore;
class Ui;
class ViewWindow;

// Moving about the map: the zoom steps, "軌跡 5", the pen stroke a release posts, the arrow
// keys' mode, the action key and the command menu the action button posts.
class NavigationCommands {
 public:
  // Registers the handlers into table; everything must outlive the commands.
  NavigationCommands(CMyKurevoView& view, CommandTable& table, SettingsStore& settings, Ui& ui,
                     ViewWindow& window);
  NavigationCommands(const NavigationCommands&) = delete;
  NavigationCommands& operator=(const NavigationCommands&) = delete;

  // The zoom steps: 100 → 200 → 300 → 100 in, 100 → 50 → 25 → 100 out; the map pixel in
  // the middle of the client area stays there.
  void ZoomIn();
  void ZoomOut();

 private:
  void Add(CommandTable& table);
  void ZoomTo(int32_t zoomPercent);

  CMyKurevoView& view_;
  SettingsStore& settings_;
  Ui& ui_;
  ViewWindow& window_;
};
