#pragma once

#include <span>
#include <string>
#include <vector>

// The program's menus as data: menu 128 (the main menu of the command bar), menu 125 (the
// pop-up menus) and the command bar's buttons. The window builds its menus from these
// tables, so every id and text is written down once.

// One entry of a menu: a command (id, text), a separator (id 0, no text, no children) or a
// sub-menu (text and children, id 0).
struct MenuEntry {
  int id = 0;
  std::u16string text;
  std::vector<MenuEntry> children;
  // An item of this program beside the device's menu (GPX exchange); the device's items keep
  // their order and ids around it.
  bool addition = false;

  bool IsSeparator() const { return id == 0 && text.empty() && children.empty(); }
  bool IsSubMenu() const { return !children.empty(); }
};

namespace menu {
// Command ids of the application and the document, as the platform numbers them.
inline constexpr int kFileNew = 57600;
inline constexpr int kFileOpen = 57601;
inline constexpr int kFileSave = 57603;
inline constexpr int kFileSaveAs = 57604;
inline constexpr int kRecentFirst = 57616;  // the recent-file list: 57616 .. 57619
inline constexpr int kRecentCount = 4;
inline constexpr int kAppAbout = 57664;
inline constexpr int kAppExit = 57665;
inline constexpr int kAppendTrack = 32808;
// GPX exchange beside the device's formats.
inline constexpr int kGpxExportTrack = 40001;
inline constexpr int kGpxImportTrack = 40002;
inline constexpr int kGpxExportLandmarks = 40003;
inline constexpr int kGpxImportLandmarks = 40004;
// "閉じる" of the command menu: choosing it only closes the menu.
inline constexpr int kCloseMenu = 32832;
}  // namespace menu

// Menu 128: the four popups "ﾂｰﾙ", "表示", "編集", "設定", each a sub-menu entry. The
// recent-file list stands in the "ﾂｰﾙ" popup as the grayed placeholder 57616 "最新のファイル".
const std::vector<MenuEntry>& MainMenu();

// Menu 125: "popup" (index 0), "popup1" (1) and "popup2" (2), each a sub-menu entry.
const std::vector<MenuEntry>& PopupMenus();

// The command bar's buttons after the menu bar, in order; 0 is a separator.
std::span<const int> CommandBarButtons();

// The text of a command as menu 128 names it (the first occurrence); empty when the menu
// has no such command.
std::u16string MenuText(int id);

// Every command id of a menu tree, depth first, each once.
std::vector<int> CommandIds(std::span<const MenuEntry> entries);

// The text of recent-file entry index (0..3) in the menu: its number and the file's name.
std::u16string RecentFileMenuText(int index, const std::u16string& path);
