#pragma once

#include <span>
#include <string>
#include <vector>

#include "base/CommandIds.h"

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

// Menu 128: the four popups "ﾂｰﾙ", "表示", "編集", "設定", each a sub-menu entry. The
// recent-file list stands in the "ﾂｰﾙ" popup as the grayed placeholder command::kRecentFirst
// "最新のファイル".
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
