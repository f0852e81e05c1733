// The menu tables against the device's menus 128 and 125, written out as text, and the
// command router that the window sends their commands through.
#include <gtest/gtest.h>

#include "base/Text.h"
#include "view/CommandRouter.h"
#include "view/MenuTables.h"

namespace {

// One line per entry: "id text", "-" for a separator, "[text]" for a sub-menu, indented by
// depth; a "+" marks this program's additions beside the device's items.
void Render(std::span<const MenuEntry> entries, int depth, std::string& out) {
  // Children are rendered straight after their sub-menu's title, so the text is a depth-first walk
  // of the table and an entry that changes place or depth changes the result.
  for (const MenuEntry& e : entries) {
    out += std::string(static_cast<size_t>(depth) * 2, ' ');
    if (e.IsSeparator()) {
      out += "-\n";
    } else if (e.IsSubMenu()) {
      out.append("[").append(ToUtf8(e.text)).append("]\n");
      Render(e.children, depth + 1, out);
    } else {
      // Only command lines can carry the mark. A sub-menu is written without one whatever its
      // addition flag holds, which is why 座標の表示 stands unmarked above marked children.
      if (e.addition) out.append("+");
      out.append(std::to_string(e.id)).append(" ").append(ToUtf8(e.text)).append("\n");
    }
  }
}

std::string Render(std::span<const MenuEntry> entries) {
  std::string out;
  Render(entries, 0, out);
  return out;
}

// The title differs between the two menus, so each test puts in its own through Replace. Like the
// other tables, the text starts right after the opening parenthesis and ends with a newline, so
// that tables can be joined and indented as they are.
constexpr char kTools[] = R"([TOOLS]
  32771 GPS開始
  -
  57600 新規作成
  57601 開く...
  32808 追加で開く...
  57603 上書保存
  57604 別名保存...
  +40001 GPX書き出し...
  +40002 GPX読み込み...
  -
  57616 最新のファイル
  -
  57664 バージョン情報...
  57665 終了
  +40101 軌跡の情報...
)";

constexpr char kView[] = R"([表示]
  32783 地図 破棄
  32775 地図 読取
  -
  32800 衛星位置表示
  32772 軌跡表示
  -
  32809 軌跡時刻表示
  32799 時刻表示
  -
  32795 拡大
  32796 縮小
  -
  +40301 グリッド表示
  [座標の表示]
    +40310 度分秒
    +40311 度（10進）
    +40312 度分（10進）
    +40313 UTM
    +40314 MGRS 1m
    +40315 MGRS 10m
    +40316 MGRS 100m
    +40317 平面直角座標
    -
    [平面直角座標の系]
      +40320 自動
      +40321 I系
      +40322 II系
      +40323 III系
      +40324 IV系
      +40325 V系
      +40326 VI系
      +40327 VII系
      +40328 VIII系
      +40329 IX系
      +40330 X系
      +40331 XI系
      +40332 XII系
      +40333 XIII系
      +40334 XIV系
      +40335 XV系
      +40336 XVI系
      +40337 XVII系
      +40338 XVIII系
      +40339 XIX系
)";

// The same five entries sit one level deeper inside kEdit, so a change to them belongs in both
// texts. They run by length of time, not by id.
constexpr char kFuture[] = R"([未来をセット]
  32864 1分を加算
  32861 5分を加算
  32860 10分を加算
  32862 30分を加算
  32863 1時間を加算
)";

constexpr char kEdit[] = R"([編集]
  32807 目印の編集...
  [目印ファイル]
    32851 読み込み
    32852 書き出し
    +40003 GPX書き出し...
    +40004 GPX読み込み...
  32859 時間差セット
  [未来をセット]
    32864 1分を加算
    32861 5分を加算
    32860 10分を加算
    32862 30分を加算
    32863 1時間を加算
  -
  32801 軌跡 5
  32798 TRACKRANGE
)";

constexpr char kSettings[] = R"([設定]
  32814 地図基点設定
  [基１]
    32787 上
    32788 下
    32789 左
    32790 右
  [基２]
    32791 上
    32792 下
    32793 左
    32794 右
  -
  32812 一般設定...
  32844 アクションキー
  32837 方向キー切替
  -
  32868 ファイルを実行
  32869 音消し
)";

// Changes the first occurrence only. The word must be present: otherwise find gives npos and
// std::string::replace throws std::out_of_range, which fails the test.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

// Moves a table one level deeper, two spaces per line as Render does. Every line must end in a
// newline, the last one too, because the loop finds its next start from it: in "ab\ncd\n" the
// first pass copies 3 characters and goes on at 3.
std::string Indent(const std::string& text) {
  std::string out;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    out.append("  ").append(text, start, end - start + 1);
    start = end + 1;
  }
  return out;
}

}  // namespace

TEST(MenuTables, MainMenuIsMenu128) {
  const std::string expected = Replace(kTools, "TOOLS", "ﾂｰﾙ") + kView +
                               Replace(kEdit, "TRACKRANGE", "軌跡範囲...") + kSettings;
  EXPECT_EQ(Render(MainMenu()), expected);
}

TEST(MenuTables, PopupMenusAreMenu125) {
  const std::string expected =
      std::string(
          "[popup]\n"
          "  32784 開始＝＞基点１\n"
          "  32782 終了＝＞基点２\n"
          "  -\n"
          "  32781 ここ＝＞基点１\n"
          "  32779 ここ＝＞基点２\n"
          "  32951 ここ＝＞基点追加\n"
          "[popup1]\n"
          "  32817 LMRK\n"
          "  -\n"
          "  32819 貼り付け\n"
          "  32820 コピー\n"
          "  32806 新規目印\n"
          "  32828 地図の検索\n"
          "[popup2]\n"
          "  32832 閉じる\n"
          "  -\n"
          "  32771 GPS開始\n"
          "  -\n"
          "  32795 拡大\n"
          "  32796 縮小\n"
          "  32828 地図の検索\n"
          "  -\n"
          "  32837 方向キー切替\n"
          "  -\n") +
      // The command menu repeats the main menu's popups under the full-width "ツール".
      Indent(Replace(kTools, "TOOLS", "ツール")) + Indent(kView) +
      Indent(Replace(kEdit, "TRACKRANGE", "軌跡範囲")) + Indent(kSettings) +
      "  32859 時間差セット\n" + Indent(kFuture);
  EXPECT_EQ(Render(PopupMenus()), expected);
}

TEST(MenuTables, CommandBarAndLookups) {
  const std::vector<int> buttons(CommandBarButtons().begin(), CommandBarButtons().end());
  EXPECT_EQ(buttons, (std::vector<int>{32771, 57601, 32775, 57603, 57600, 0, 57664}));
  // Every button is a command of the main menu, so its text and state come from there.
  for (int id : buttons) {
    // The 0 in the list is not a command id, so no text is looked up for it.
    if (id != 0) {
      EXPECT_FALSE(MenuText(id).empty()) << id;
    }
  }
  // This id has two texts, with dots in the main menu and without them in the command menu; the
  // lookup gives the main menu's.
  EXPECT_EQ(MenuText(32798), u"軌跡範囲...");
  EXPECT_EQ(MenuText(12345), u"");
  // Each id once, in menu order; sub-menus are not commands.
  const std::vector<int> ids = CommandIds(PopupMenus()[0].children);
  // The device's four, then the further points of a scanned map.
  EXPECT_EQ(ids, (std::vector<int>{32784, 32782, 32781, 32779, 32951}));
  // The sum follows the tables: 42 unmarked commands and four GPX ones make 46, then 40301, the
  // eight coordinate forms, the twenty zone entries and 40101, 76 in all. A command added to the
  // main menu changes this number as well as its text table.
  EXPECT_EQ(CommandIds(MainMenu()).size(), 46u + 1u + 8u + 20u + 1u);
}

TEST(MenuTables, RecentFileTexts) {
  // The index counts from 0 but the label from 1, and the directories are dropped from the path.
  EXPECT_EQ(RecentFileMenuText(0, u"/home/u/Documents/歩き.mmm"), u"1 歩き.mmm");
  EXPECT_EQ(RecentFileMenuText(3, u"plain.mmm"), u"4 plain.mmm");
}

TEST(CommandRouter, FirstTableWithTheIdHandlesItAndUnknownIdsAreDisabled) {
  std::vector<std::string> ran;
  CommandTable view, document, application;
  // Id 1 is in two tables on purpose: the view's is added to the router first, so "document 1"
  // must never appear in ran.
  view.Add(1, [&] { ran.push_back("view 1"); });
  document.Add(1, [&] { ran.push_back("document 1"); });
  document.Add(
      2, [&] { ran.push_back("document 2"); },
      [](CommandState& s) {
        s.checked = true;
        s.text = std::u16string(u"retitled");
      });
  application.Add(3, [&] { ran.push_back("application 3"); });
  CommandRouter router;
  router.AddTable(view);
  router.AddTable(document);
  router.AddTable(application);

  EXPECT_TRUE(router.Execute(1));
  EXPECT_TRUE(router.Execute(2));
  EXPECT_TRUE(router.Execute(3));
  EXPECT_FALSE(router.Execute(4));
  EXPECT_EQ(ran, (std::vector<std::string>{"view 1", "document 2", "application 3"}));

  // Id 3 was added without a state callback and counts as enabled; for id 2 the callback fills in
  // the check mark and text.
  EXPECT_TRUE(router.State(3).enabled);
  const CommandState checked = router.State(2);
  EXPECT_TRUE(checked.checked);
  EXPECT_EQ(checked.text, u"retitled");
  EXPECT_FALSE(router.Has(4));
  EXPECT_FALSE(router.State(4).enabled);
}
