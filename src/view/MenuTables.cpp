/*
 * Builds the program's menus as trees of MenuEntry values and answers questions about them. Small
 * builder functions each return one submenu by value, and MainMenu and PopupMenus put these
 * together into two separate trees, each made on its first call and kept from then on. MenuText
 * and CommandIds walk such trees depth first through the helpers Find and CollectIds. The same
 * builders serve both trees, so a command added to one of them shows up in the main menu and in
 * "popup2" alike.
 */
#include "view/MenuTables.h"

#include <algorithm>
#include <array>
#include <set>

namespace {

MenuEntry Item(int id, std::u16string text) { return MenuEntry{id, std::move(text), {}, false}; }
MenuEntry Addition(int id, std::u16string text) { return MenuEntry{id, std::move(text), {}, true}; }
MenuEntry Separator() { return MenuEntry{}; }
// The title carries id 0, the id CollectIds takes for no command. The children come by value, so a
// vector built in a loop can be moved in without copying its entries.
MenuEntry Sub(std::u16string text, std::vector<MenuEntry> children) {
  return MenuEntry{0, std::move(text), std::move(children), false};
}

// The popups of menu 128; "popup2" of menu 125 repeats them under its own first title.
MenuEntry ToolsMenu(std::u16string title) {
  return Sub(std::move(title), {
                                   Item(command::kStartReceiver, u"GPS開始"),
                                   Separator(),
                                   Item(command::kFileNew, u"新規作成"),
                                   Item(command::kFileOpen, u"開く..."),
                                   Item(command::kAppendTrack, u"追加で開く..."),
                                   Item(command::kFileSave, u"上書保存"),
                                   Item(command::kFileSaveAs, u"別名保存..."),
                                   Addition(command::kExportTrackGpx, u"GPX書き出し..."),
                                   Addition(command::kImportTrackGpx, u"GPX読み込み..."),
                                   Separator(),
                                   Item(command::kRecentFirst, u"最新のファイル"),
                                   Separator(),
                                   Item(command::kAppAbout, u"バージョン情報..."),
                                   Item(command::kAppExit, u"終了"),
                                   Addition(command::kTrackInfo, u"軌跡の情報..."),
                               });
}

// "座標の表示": the forms of CoordinateFormat in its order, and the plane rectangular system.
MenuEntry CoordinateMenu() {
  // Text and id are paired by position alone: entry i gets kCoordinateFormatFirst + i, so index 3
  // is "UTM". The loop runs to kCoordinateFormatCount, which must not exceed the eight texts here,
  // or it reads past the array.
  static constexpr const char16_t* kFormats[] = {u"度分秒",    u"度（10進）",  u"度分（10進）",
                                                 u"UTM",       u"MGRS 1m",     u"MGRS 10m",
                                                 u"MGRS 100m", u"平面直角座標"};
  std::vector<MenuEntry> formats;
  for (int i = 0; i < command::kCoordinateFormatCount; ++i) {
    formats.push_back(Addition(command::kCoordinateFormatFirst + i, kFormats[i]));
  }
  // Index 0 is the automatic choice, so from 1 on the index equals the system's number:
  // kJprSystemFirst + 9 is "IX系". Inserting a text in the middle would shift the ids of those
  // after it.
  static constexpr const char16_t* kSystems[] = {
      u"自動",  u"I系",    u"II系",  u"III系",  u"IV系",    u"V系",   u"VI系",
      u"VII系", u"VIII系", u"IX系",  u"X系",    u"XI系",    u"XII系", u"XIII系",
      u"XIV系", u"XV系",   u"XVI系", u"XVII系", u"XVIII系", u"XIX系"};
  std::vector<MenuEntry> systems;
  for (int i = 0; i < command::kJprSystemCount; ++i) {
    systems.push_back(Addition(command::kJprSystemFirst + i, kSystems[i]));
  }
  // Added after the loop, so that the separator and the nested submenu take no part in the
  // numbering of the formats.
  formats.push_back(Separator());
  formats.push_back(Sub(u"平面直角座標の系", std::move(systems)));
  return Sub(u"座標の表示", std::move(formats));
}

MenuEntry ViewMenu() {
  return Sub(u"表示", {
                          Item(command::kDiscardMap, u"地図 破棄"),
                          Item(command::kLoadMap, u"地図 読取"),
                          Separator(),
                          Item(command::kShowSatellites, u"衛星位置表示"),
                          Item(command::kShowTrack, u"軌跡表示"),
                          Separator(),
                          Item(command::kShowTrackTimes, u"軌跡時刻表示"),
                          Item(command::kShowDateTime, u"時刻表示"),
                          Separator(),
                          Item(command::kZoomIn, u"拡大"),
                          Item(command::kZoomOut, u"縮小"),
                          Separator(),
                          Addition(command::kShowGrid, u"グリッド表示"),
                          CoordinateMenu(),
                      });
}

// "popup2" holds this submenu twice, once inside the edit menu and once directly, so its five ids
// occur twice in that tree.
MenuEntry FutureMenu() {
  return Sub(u"未来をセット", {
                                  Item(command::kAddOneMinute, u"1分を加算"),
                                  Item(command::kAddFiveMinutes, u"5分を加算"),
                                  Item(command::kAddTenMinutes, u"10分を加算"),
                                  Item(command::kAddThirtyMinutes, u"30分を加算"),
                                  Item(command::kAddOneHour, u"1時間を加算"),
                              });
}

// "軌跡範囲..." in menu 128, "軌跡範囲" in "popup2".
MenuEntry EditMenu(std::u16string trackRangeText) {
  // The two callers differ only in the text of kTrackRange; the command behind it is the same.
  return Sub(u"編集", {
                          Item(command::kEditLandmarks, u"目印の編集..."),
                          Sub(u"目印ファイル",
                              {
                                  Item(command::kImportLandmarks, u"読み込み"),
                                  Item(command::kExportLandmarks, u"書き出し"),
                                  Addition(command::kExportLandmarksGpx, u"GPX書き出し..."),
                                  Addition(command::kImportLandmarksGpx, u"GPX読み込み..."),
                              }),
                          Item(command::kToggleSetTime, u"時間差セット"),
                          FutureMenu(),
                          Separator(),
                          Item(command::kFirstFivePoints, u"軌跡 5"),
                          Item(command::kTrackRange, std::move(trackRangeText)),
                      });
}

// Both reference point submenus use the same four direction texts, so only the id tells which
// point an entry belongs to.
MenuEntry SettingsMenu() {
  return Sub(u"設定", {
                          Item(command::kBasePointMode, u"地図基点設定"),
                          Sub(u"基１",
                              {
                                  Item(command::kRef1Up, u"上"),
                                  Item(command::kRef1Down, u"下"),
                                  Item(command::kRef1Left, u"左"),
                                  Item(command::kRef1Right, u"右"),
                              }),
                          Sub(u"基２",
                              {
                                  Item(command::kRef2Up, u"上"),
                                  Item(command::kRef2Down, u"下"),
                                  Item(command::kRef2Left, u"左"),
                                  Item(command::kRef2Right, u"右"),
                              }),
                          Separator(),
                          Item(command::kGeneralSettings, u"一般設定..."),
                          Item(command::kActionKey, u"アクションキー"),
                          Item(command::kArrowKeyMode, u"方向キー切替"),
                          Separator(),
                          Item(command::kFileExecution, u"ファイルを実行"),
                          Item(command::kSoundOff, u"音消し"),
                      });
}

// Appends ids in the order the menu shows them, going into a submenu where it stands. The
// recursion passes on the same ids and seen, so a command repeated at another depth is still
// listed once, at its first place: in "popup2" kZoomIn keeps its direct position and is skipped
// inside the view menu.
void CollectIds(std::span<const MenuEntry> entries, std::vector<int>& ids, std::set<int>& seen) {
  for (const MenuEntry& entry : entries) {
    if (entry.IsSubMenu()) {
      CollectIds(entry.children, ids, seen);
    } else if (entry.id != 0 && seen.insert(entry.id).second) {
      ids.push_back(entry.id);
    }
  }
}

// Returns the first match in depth-first order, or null. The pointer leads into the entries passed
// in, so it is good only while that tree lives; the static menus meet this.
const MenuEntry* Find(std::span<const MenuEntry> entries, int id) {
  for (const MenuEntry& entry : entries) {
    if (entry.IsSubMenu()) {
      // A submenu without the id must not end the search: the loop goes on with the next sibling.
      if (const MenuEntry* found = Find(entry.children, id)) return found;
    } else if (entry.id == id) {
      return &entry;
    }
  }
  return nullptr;
}

}  // namespace

// The reference stays valid for the rest of the run, since the vector is a const local static.
const std::vector<MenuEntry>& MainMenu() {
  static const std::vector<MenuEntry> menu{ToolsMenu(u"ﾂｰﾙ"), ViewMenu(), EditMenu(u"軌跡範囲..."),
                                           SettingsMenu()};
  return menu;
}

const std::vector<MenuEntry>& PopupMenus() {
  static const std::vector<MenuEntry> menus{
      Sub(u"popup",
          {
              Item(command::kStartToRef1, u"開始＝＞基点１"),
              Item(command::kEndToRef2, u"終了＝＞基点２"),
              Separator(),
              Item(command::kHereToRef1, u"ここ＝＞基点１"),
              Item(command::kHereToRef2, u"ここ＝＞基点２"),
              Item(command::kHereToMoreRef, u"ここ＝＞基点追加"),
          }),
      Sub(u"popup1",
          {
              Item(command::kEditTappedLandmark, u"LMRK"),
              Separator(),
              Item(command::kPasteLandmark, u"貼り付け"),
              Item(command::kCopyLandmark, u"コピー"),
              Item(command::kNewLandmark, u"新規目印"),
              Item(command::kSearchMap, u"地図の検索"),
          }),
      Sub(u"popup2",
          {
              Item(command::kCloseMenu, u"閉じる"),
              Separator(),
              Item(command::kStartReceiver, u"GPS開始"),
              Separator(),
              Item(command::kZoomIn, u"拡大"),
              Item(command::kZoomOut, u"縮小"),
              Item(command::kSearchMap, u"地図の検索"),
              Separator(),
              Item(command::kArrowKeyMode, u"方向キー切替"),
              Separator(),
              ToolsMenu(u"ツール"),
              ViewMenu(),
              EditMenu(u"軌跡範囲"),
              SettingsMenu(),
              Item(command::kToggleSetTime, u"時間差セット"),
              FutureMenu(),
          }),
  };
  return menus;
}

// The span refers to a static array; a local one would be gone when the caller reads it. The 0
// among the ids is no command.
std::span<const int> CommandBarButtons() {
  static constexpr std::array<int, 7> kButtons{command::kStartReceiver, command::kFileOpen,
                                               command::kLoadMap,       command::kFileSave,
                                               command::kFileNew,       0,
                                               command::kAppAbout};
  return kButtons;
}

// Looks in the main menu only: a command found just in the popups, such as kSearchMap, gives an
// empty text, and kTrackRange gives the form with the dots.
std::u16string MenuText(int id) {
  const MenuEntry* entry = Find(MainMenu(), id);
  return entry ? entry->text : std::u16string();
}

// Duplicates are dropped within one call; lists from two calls may still share ids.
std::vector<int> CommandIds(std::span<const MenuEntry> entries) {
  std::vector<int> ids;
  std::set<int> seen;
  CollectIds(entries, ids, seen);
  return ids;
}

// Index 2 with "/tracks/walk.dat" gives "3 walk.dat". The clamp keeps the number a single digit:
// index 8 and anything above give 9, a negative index gives 1.
std::u16string RecentFileMenuText(int index, const std::u16string& path) {
  // Both separators are accepted, so the last of either kind ends the folder part. A path ending
  // in one leaves the name empty.
  const size_t slash = path.find_last_of(u"/\\");
  const std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
  return std::u16string(1, static_cast<char16_t>(u'1' + std::clamp(index, 0, 8))) + u" " + name;
}
