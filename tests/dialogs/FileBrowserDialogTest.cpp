// The file browser on real folders: the entries and their order, moving through folders,
// the choice in open mode, and the name, extension and overwrite rules of save mode.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/FileIo.h"
#include "base/Text.h"
#include "dialogs/FileBrowserDialog.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

namespace {

// Builds a small folder tree for each test and drives the dialog as its window would: a test sets
// the mode, folder and pattern, calls Open, then sends selection, tap and button events and reads
// the entries, fields and result path back. The dialog works on UTF-16 paths, while the file
// helpers take the UTF-8 paths of the same tree.
class FileBrowser : public ::testing::Test {
 protected:
  FileBrowser() {
    root = Utf16FromUtf8(temp.path());
    MakeDirectories(temp.File("Maps"));
    MakeDirectories(temp.File("Kurevo"));
    MakeDirectories(temp.File(".cache"));
    // The names cover the rules of the listing: an upper-case extension, a name outside ASCII, dot
    // names that must stay out of the list, and town.bmp, which must show only after Maps is
    // entered.
    WriteFileText(temp.File("b.mm5"), "1");
    WriteFileText(temp.File("A.txt"), "2");
    WriteFileText(temp.File("地図.MM5"), "3");
    WriteFileText(temp.File(".hidden.mm5"), "4");
    WriteFileText(temp.File("Maps/town.bmp"), "5");
  }
  // The texts keep their row markers (a leading space for a file, "∇[...]" for a folder, "△[...]"
  // for the parent), so one comparison checks kind, name and order together.
  std::vector<std::u16string> Texts(const FileBrowserDialog& dialog) const {
    std::vector<std::u16string> texts;
    for (const auto& entry : dialog.entries) texts.push_back(entry.text);
    return texts;
  }
  int Row(const FileBrowserDialog& dialog, const std::u16string& text) const {
    for (size_t i = 0; i < dialog.entries.size(); ++i) {
      if (dialog.entries[i].text == text) return static_cast<int>(i);
    }
    // ADD_FAILURE records the failure but does not leave the function, so the test runs on with
    // -1, which the dialog takes as no selection.
    ADD_FAILURE() << "no entry " << Utf8FromUtf16(text);
    return -1;
  }

  TempDir temp;
  std::u16string root;
  ScriptedUi ui;
};

TEST_F(FileBrowser, ListsFilesThenFoldersThenTheParent) {
  FileBrowserDialog dialog(ui);
  dialog.folder = root;
  dialog.pattern = u"/*.*";
  dialog.Open();
  EXPECT_EQ(dialog.folderField, root);
  EXPECT_EQ(dialog.confirmText, u"開く");
  EXPECT_FALSE(dialog.nameWritable);
  // ".cache" and ".hidden.mm5" are absent even with the pattern that lets every other file
  // through.
  const std::vector<std::u16string> expected = {u" A.txt",    u" b.mm5",  u" 地図.MM5",
                                                u"∇[Kurevo]", u"∇[Maps]", u"△[上のフォルダへ]"};
  EXPECT_EQ(Texts(dialog), expected);
  EXPECT_EQ(dialog.entries[0].kind, FileBrowserDialog::EntryKind::File);
  EXPECT_EQ(dialog.entries[3].kind, FileBrowserDialog::EntryKind::Folder);
  EXPECT_EQ(dialog.entries[5].kind, FileBrowserDialog::EntryKind::Parent);

  FileBrowserDialog exchange(ui);
  exchange.folder = root;
  exchange.pattern = u"/*.mm5";
  exchange.Open();
  // The pattern filters files only: "A.txt" drops out, both folders stay, and "地図.MM5" passes
  // because case is ignored.
  const std::vector<std::u16string> mm5 = {u" b.mm5", u" 地図.MM5", u"∇[Kurevo]", u"∇[Maps]",
                                           u"△[上のフォルダへ]"};
  EXPECT_EQ(Texts(exchange), mm5);
}

TEST_F(FileBrowser, PatternMatching) {
  struct Case {
    std::u16string name, pattern;
    bool matches;
  } cases[] = {{u"a.mm5", u"/*.mm5", true},     {u"A.MM5", u"/*.mm5", true},
               {u"a.mm5x", u"/*.mm5", false},   {u"README", u"/*.*", true},
               {u"a.txt", u"/?.txt", true},     {u"ab.txt", u"/?.txt", false},
               {u"x.mm5.bak", u"/*.mm5", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(FileBrowserDialog::Matches(c.name, c.pattern), c.matches)
        << Utf8FromUtf16(c.name) << " " << Utf8FromUtf16(c.pattern);
  }
}

TEST_F(FileBrowser, FoldersDownAndUpToTheRoot) {
  FileBrowserDialog dialog(ui);
  dialog.folder = root;
  dialog.pattern = u"/*.*";
  dialog.Open();
  dialog.OnSelectionChanged(Row(dialog, u" A.txt"));
  EXPECT_EQ(dialog.resultPath, root + u"/A.txt");
  // Selecting a folder row enters it at once, without a confirm. That rebuilds the entries and
  // drops the path chosen before, so a row number must be looked up again after each move.
  dialog.OnSelectionChanged(Row(dialog, u"∇[Maps]"));
  EXPECT_EQ(dialog.folder, root + u"/Maps");
  EXPECT_EQ(dialog.resultPath, u"");
  EXPECT_EQ(Texts(dialog), (std::vector<std::u16string>{u" town.bmp", u"△[上のフォルダへ]"}));
  dialog.OnSelectionChanged(Row(dialog, u"△[上のフォルダへ]"));
  EXPECT_EQ(dialog.folder, root);

  EXPECT_EQ(FileBrowserDialog::ParentFolder(u"/home/u/Documents"), u"/home/u");
  // The root is the empty text, not "/". Joining then stays uniform: "" + "/tmp" gives "/tmp". A
  // trailing slash does not count as a level, so "/home/" has the same parent as "/home".
  EXPECT_EQ(FileBrowserDialog::ParentFolder(u"/home"), u"");
  EXPECT_EQ(FileBrowserDialog::ParentFolder(u"/home/"), u"");
  EXPECT_EQ(FileBrowserDialog::ParentFolder(u""), u"");

  // At the root: "/" is listed, and no parent entry is shown; "上" stays there.
  dialog.folder = u"/home";
  dialog.OnUp();
  EXPECT_EQ(dialog.folder, u"");
  EXPECT_EQ(dialog.folderField, u"");
  for (const auto& entry : dialog.entries) {
    EXPECT_NE(entry.kind, FileBrowserDialog::EntryKind::Parent);
  }
  // Reads the real root folder of the machine, so the test needs a /tmp there.
  EXPECT_NE(Row(dialog, u"∇[tmp]"), -1);
  dialog.OnUp();
  EXPECT_EQ(dialog.folder, u"");
  dialog.OnSelectionChanged(Row(dialog, u"∇[tmp]"));
  EXPECT_EQ(dialog.folder, u"/tmp");
}

TEST_F(FileBrowser, OpenModeConfirmsOnlyAChosenFile) {
  FileBrowserDialog dialog(ui);
  dialog.folder = root;
  dialog.pattern = u"/*.mm5";
  dialog.Open();
  dialog.OnSelectionChanged(Row(dialog, u"∇[Kurevo]"));
  // Entering a folder chooses no file, so the confirm is refused and the dialog stays open.
  EXPECT_FALSE(dialog.OnConfirm());
  EXPECT_FALSE(dialog.closed());
  dialog.OnUp();
  // In open mode one double tap both selects the row and confirms it. The name field gets the bare
  // name, without the space that marks a file row.
  dialog.OnDoubleTap(Row(dialog, u" 地図.MM5"));
  EXPECT_TRUE(dialog.closed());
  EXPECT_TRUE(dialog.accepted());
  EXPECT_EQ(dialog.resultPath, root + u"/地図.MM5");
  EXPECT_EQ(dialog.nameField, u"地図.MM5");
}

TEST_F(FileBrowser, SaveModeAddsTheExtensionUnlessTypedExactly) {
  // The extension test is case-sensitive here, unlike Matches, so "NEW.MM5" gets a second
  // extension. The first two cases give the same path in the same folder, yet no overwrite
  // question appears: confirming yields a path and creates no file.
  struct Case {
    std::u16string typed, path;
  } cases[] = {{u"new", u"/new.mm5"}, {u"new.mm5", u"/new.mm5"}, {u"NEW.MM5", u"/NEW.MM5.mm5"}};
  for (const Case& c : cases) {
    FileBrowserDialog dialog(ui);
    dialog.saveMode = true;
    dialog.folder = root;
    dialog.pattern = u"/*.mm5";
    dialog.Open();
    EXPECT_TRUE(dialog.nameWritable);
    EXPECT_EQ(dialog.confirmText, u"書出");
    dialog.nameField = c.typed;
    EXPECT_TRUE(dialog.OnConfirm());
    EXPECT_EQ(dialog.resultPath, root + c.path);
  }
  EXPECT_TRUE(ui.shown.empty());
}

TEST_F(FileBrowser, SaveModeOverwritesOnlyPlainWritableFilesAfterYes) {
  WriteFileText(temp.File("locked.mm5"), "x");
  chmod(temp.File("locked.mm5").c_str(), 0444);
  MakeDirectories(temp.File("dir.mm5"));
  // The extension is added before the file is looked up, so "b" meets the existing b.mm5 and
  // "locked" meets locked.mm5. Only a writable plain file leads to a question; the other names are
  // refused without one.
  struct Case {
    const char* name;
    std::u16string typed;
    std::optional<MessageResult> answer;  // nothing: no question
    bool ends;
  } cases[] = {{"ExistingYes", u"b.mm5", MessageResult::Yes, true},
               {"ExistingNo", u"b", MessageResult::No, false},
               {"ReadOnly", u"locked", std::nullopt, geteuid() == 0},
               {"Directory", u"dir.mm5", std::nullopt, false},
               {"PathInName", u"../escape", std::nullopt, false},
               {"NoName", u"", std::nullopt, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (std::string(c.name) == "ReadOnly" && geteuid() == 0) continue;  // root writes anyway
    ScriptedUi asked;
    if (c.answer) asked.answers.push_back(*c.answer);
    FileBrowserDialog dialog(asked);
    dialog.saveMode = true;
    dialog.folder = root;
    dialog.pattern = u"/*.mm5";
    dialog.Open();
    dialog.nameField = c.typed;
    EXPECT_EQ(dialog.OnConfirm(), c.ends);
    EXPECT_EQ(dialog.closed(), c.ends);
    // Must be an ASSERT, since shown[0] is read below.
    ASSERT_EQ(asked.shown.size(), c.answer ? 1u : 0u);
    if (c.answer) {
      EXPECT_EQ(asked.shown[0].text, u"上書きしますか？");
    }
  }
}

TEST_F(FileBrowser, SelectingAFileInSaveModeFillsTheName) {
  FileBrowserDialog dialog(ui);
  dialog.saveMode = true;
  dialog.folder = root;
  dialog.pattern = u"/*.mm5";
  dialog.Open();
  dialog.OnDoubleTap(Row(dialog, u" b.mm5"));
  EXPECT_FALSE(dialog.closed());  // a double tap confirms in open mode only
  EXPECT_EQ(dialog.nameField, u"b.mm5");
  // Losing the selection empties the name again instead of keeping the last file's.
  dialog.OnSelectionChanged(-1);
  EXPECT_EQ(dialog.nameField, u"");
}

TEST_F(FileBrowser, AFolderThatCannotBeReadListsOnlyTheParent) {
  FileBrowserDialog dialog(ui);
  dialog.folder = root + u"/missing";
  dialog.Open();
  // An unreadable folder raises no error here; the parent entry remains as the way out.
  EXPECT_EQ(Texts(dialog), (std::vector<std::u16string>{u"△[上のフォルダへ]"}));
  dialog.OnCancel();
  EXPECT_TRUE(dialog.closed());
  EXPECT_FALSE(dialog.accepted());
}

}  // namespace
