/*
 * Builds the application's menus as trees of MenuEntry values and answers questions about them:
 * which command ids a tree holds, what text an id has, how a recent file is titled. Small builder
 * functions return whole submenus by value, and the main menu and the third popup are put together
 * from the same builders, so a change in one shows in both. Each tree is built on first use and
 * then kept for the life of the program. Lookups walk the trees depth first, in menu order, so
 * where an id occurs more than once its first place counts.
 */
#include "view/MenuTables.h"

#include <algorithm>
#include <array>
#include <set>

namespace {

MenuEntry Item(int id, std::u16string text) { return MenuEntry{id, std::move(text), {}, false}; }
// Differs from Item only in the last field, true here; the GPX import and export entries are made
// this way.
MenuEntry Addition(int id, std::u16string text) { return MenuEntry{id, std::move(text), {}, true}; }
MenuEntry Separator() { return MenuEntry{}; }
// A submenu carries id 0 because it is no command itself: CollectIds and Find look at its children
// and pass over its own id.
MenuEntry Sub(std::u16string text, std::vector<MenuEntry> children) {
  return MenuEntry{0, std::move(text), std::move(children), false};
}

// The popups of menu 128; "popup2" of menu 125 repeats them under its own first title.
MenuEntry ToolsMenu(std::u16string title) {
  return Sub(std::move(title), {
                                   Item(32771, u"GPS開始"),
                                   Separator(),
                                   Item(menu::kFileNew, u"新規作成"),
                                   Item(menu::kFileOpen, u"開く..."),
                                   Item(menu::kAppendTrack, u"追加で開く..."),
                                   Item(menu::kFileSave, u"上書保存"),
                                   Item(menu::kFileSaveAs, u"別名保存..."),
                                   Addition(menu::kGpxExportTrack, u"GPX書き出し..."),
                                   Addition(menu::kGpxImportTrack, u"GPX読み込み..."),
                                   Separator(),
                                   Item(menu::kRecentFirst, u"最新のファイル"),
                                   Separator(),
                                   Item(menu::kAppAbout, u"バージョン情報..."),
                                   Item(menu::kAppExit, u"終了"),
                               });
}

MenuEntry ViewMenu() {
  return Sub(u"表示", {
                          Item(32783, u"地図 破棄"),
                          Item(32775, u"地図 読取"),
                          Separator(),
                          Item(32800, u"衛星位置表示"),
                          Item(32772, u"軌跡表示"),
                          Separator(),
                          Item(32809, u"軌跡時刻表示"),
                          Item(32799, u"時刻表示"),
                          Separator(),
                          Item(32795, u"拡大"),
                          Item(32796, u"縮小"),
                      });
}

// Goes into popup2 twice, once inside EditMenu and once directly, so its ids occur twice in that
// tree; CollectIds has to allow for this.
MenuEntry FutureMenu() {
  return Sub(u"未来をセット", {
                                  Item(32864, u"1分を加算"),
                                  Item(32861, u"5分を加算"),
                                  Item(32860, u"10分を加算"),
                                  Item(32862, u"30分を加算"),
                                  Item(32863, u"1時間を加算"),
                              });
}

// "軌跡範囲..." in menu 128, "軌跡範囲" in "popup2".
MenuEntry EditMenu(std::u16string trackRangeText) {
  return Sub(u"編集", {
                          Item(32807, u"目印の編集..."),
                          Sub(u"目印ファイル",
                              {
                                  Item(32851, u"読み込み"),
                                  Item(32852, u"書き出し"),
                                  Addition(menu::kGpxExportLandmarks, u"GPX書き出し..."),
                                  Addition(menu::kGpxImportLandmarks, u"GPX読み込み..."),
                              }),
                          Item(32859, u"時間差セット"),
                          FutureMenu(),
                          Separator(),
                          Item(32801, u"軌跡 5"),
                          Item(32798, std::move(trackRangeText)),
                      });
}

// The submenus 基１ and 基２ show the same four texts, so only the ids tell them apart: 32787 to 32790
// for the first, 32791 to 32794 for the second.
MenuEntry SettingsMenu() {
  return Sub(u"設定", {
                          Item(32814, u"地図基点設定"),
                          Sub(u"基１",
                              {
                                  Item(32787, u"上"),
                                  Item(32788, u"下"),
                                  Item(32789, u"左"),
                                  Item(32790, u"右"),
                              }),
                          Sub(u"基２",
                              {
                                  Item(32791, u"上"),
                                  Item(32792, u"下"),
                                  Item(32793, u"左"),
                                  Item(32794, u"右"),
                              }),
                          Separator(),
                          Item(32812, u"一般設定..."),
                          Item(32844, u"アクションキー"),
                          Item(32837, u"方向キー切替"),
                          Separator(),
                          Item(32868, u"ファイルを実行"),
                          Item(32869, u"音消し"),
                      });
}

// Appends ids in the order they first appear. The set is needed beside the vector because the
// vector keeps menu order while the set detects repeats: in popup2, 32771 is taken from the direct
// entry and skipped when ToolsMenu brings it again.
void CollectIds(std::span<const MenuEntry> entries, std::vector<int>& ids, std::set<int>& seen) {
  for (const MenuEntry& entry : entries) {
    if (entry.IsSubMenu()) {
      // The same ids and seen go down the recursion, so a repeat is caught across different
      // submenus too.
      CollectIds(entry.children, ids, seen);
    } else if (entry.id != 0 && seen.insert(entry.id).second) {
      ids.push_back(entry.id);
    }
  }
}

// The result points into the tree passed in and is valid only as long as that tree lives
// unchanged.
const MenuEntry* Find(std::span<const MenuEntry> entries, int id) {
  for (const MenuEntry& entry : entries) {
    if (entry.IsSubMenu()) {
      // Returns only on a match; a submenu without the id must not end the search of the entries
      // after it.
      if (const MenuEntry* found = Find(entry.children, id)) return found;
    } else if (entry.id == id) {
      return &entry;
    }
  }
  return nullptr;
}

}  // namespace

// Callers may keep the reference, and pointers into the tree, since the static vector is built
// once and is const.
const std::vector<MenuEntry>& MainMenu() {
  static const std::vector<MenuEntry> menu{ToolsMenu(u"ﾂｰﾙ"), ViewMenu(), EditMenu(u"軌跡範囲..."),
                                           SettingsMenu()};
  return menu;
}

const std::vector<MenuEntry>& PopupMenus() {
  static const std::vector<MenuEntry> menus{
      Sub(u"popup",
          {
              Item(32784, u"開始＝＞基点１"),
              Item(32782, u"終了＝＞基点２"),
              Separator(),
              Item(32781, u"ここ＝＞基点１"),
              Item(32779, u"ここ＝＞基点２"),
          }),
      Sub(u"popup1",
          {
              Item(32817, u"LMRK"),
              Separator(),
              Item(32819, u"貼り付け"),
              Item(32820, u"コピー"),
              Item(32806, u"新規目印"),
              Item(32828, u"地図の検索"),
          }),
      Sub(u"popup2",
          {
              Item(menu::kCloseMenu, u"閉じる"),
              Separator(),
              Item(32771, u"GPS開始"),
              Separator(),
              Item(32795, u"拡大"),
              Item(32796, u"縮小"),
              Item(32828, u"地図の検索"),
              Separator(),
              Item(32837, u"方向キー切替"),
              Separator(),
              ToolsMenu(u"ツール"),
              ViewMenu(),
              EditMenu(u"軌跡範囲"),
              SettingsMenu(),
              Item(32859, u"時間差セット"),
              FutureMenu(),
          }),
  };
  return menus;
}

// The span refers to a static array, so it stays valid after the return. The 0 holds a place that
// is no command, as CollectIds also treats id 0.
std::span<const int> CommandBarButtons() {
  static constexpr std::array<int, 7> kButtons{
      32771, menu::kFileOpen, 32775, menu::kFileSave, menu::kFileNew, 0, menu::kAppAbout};
  return kButtons;
}

// Searches the main menu only: an id found just in a popup, such as 32784, gives an empty string,
// and 32798 gives the text with the dots.
std::u16string MenuText(int id) {
  const MenuEntry* entry = Find(MainMenu(), id);
  return entry ? entry->text : std::u16string();
}

// The result follows menu order, not numeric order, and holds no id twice.
std::vector<int> CommandIds(std::span<const MenuEntry> entries) {
  std::vector<int> ids;
  std::set<int> seen;
  CollectIds(entries, ids, seen);
  return ids;
}

std::u16string RecentFileMenuText(int index, const std::u16string& path) {
  // Accepts both slash and backslash, whichever comes last. A path with neither is used whole; one
  // that ends in a separator leaves an empty name.
  const size_t slash = path.find_last_of(u"/\\");
  const std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
  // The clamp keeps the number a single digit from 1 to 9, as adding 9 or more to '1' would run
  // past the digits. Index 2 with "a/b.trk" gives "3 b.trk"; index 12 is numbered 9 and a negative
  // one 1.
  return std::u16string(1, static_cast<char16_t>(u'1' + std::clamp(index, 0, 8))) + u" " + name;
}
