// The landmark editor's, the detail settings' and the file browser's widgets on their models:
// what they show, and that typing, clicks and list taps reach the model.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>

#include "DialogWidgetTesting.h"
#include "app/DetailSettingsDialogWidget.h"
#include "app/FileBrowserDialogWidget.h"
#include "app/LandmarkEditorWidget.h"
#include "app/VoiceRecorderDialog.h"
#include "base/Text.h"
#include "dialogs/DetailSettingsDialog.h"
#include "dialogs/FileBrowserDialog.h"
#include "dialogs/LandmarkEditor.h"
#include "support/AnnouncementFakes.h"
#include "support/FakeClock.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

namespace {

// Drives the real dialog widgets with synthetic keys, clicks and list taps and checks both what
// they show and what reaches their models. A test fills in the model's fields, calls Open, and
// only then builds the widget on it; setting the fields later would miss what Open prepares. The
// fixture owns the landmark table and the fakes, so stored edits are read from the table and
// message boxes from ui.shown. Widgets are looked up by object name through Child, which reports a
// name that is not found, so renaming a widget in the program breaks these tests.
template <class T>
T* Child(QWidget& w, const char* name) {
  T* child = w.findChild<T*>(name);
  EXPECT_NE(child, nullptr) << name;
  return child;
}

// Types text as key presses, Japanese included.
void Type(QWidget* widget, const QString& text) {
  for (const QChar c : text) {
    // The key code is 0 and the character travels as the event's text, which is what Qt's text
    // fields insert; so Japanese needs no key of its own. The event is sent straight to the
    // widget, whether or not it has the focus.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &release);
  }
}

// Presses and releases a key.
void Key(QWidget* widget, Qt::Key key) {
  // Carries no text, for keys such as Return and Escape that are recognised by their code.
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(widget, &release);
}

// Mouse events as the window system delivers them: a click is a press and a release; a
// double click is a click, then a double-click press and a release.
void Mouse(QWidget* widget, QEvent::Type type, QPoint at) {
  // Qt reports the buttons still held after the event, so a release of the one pressed button must
  // say none.
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}
void Click(QWidget* widget, QPoint at) {
  Mouse(widget, QEvent::MouseButtonPress, at);
  Mouse(widget, QEvent::MouseButtonRelease, at);
}
void DoubleClick(QWidget* widget, QPoint at) {
  // Both clicks use the same point. If the first one refills a list, the second lands on whatever
  // row is there now.
  Click(widget, at);
  Mouse(widget, QEvent::MouseButtonDblClick, at);
  Mouse(widget, QEvent::MouseButtonRelease, at);
}

// The rows come unchanged, with leading and trailing spaces, so the expected lists must hold those
// too.
QStringList Rows(QListWidget* list) {
  QStringList rows;
  for (int i = 0; i < list->count(); ++i) rows << list->item(i)->text();
  return rows;
}

class LandmarkWidgets : public ::testing::Test {
 protected:
  LandmarkWidgets() {
    // Qt allows no widget before the application object exists, and the tests build theirs after
    // this constructor.
    EnsureApplication();
    table[0].name = u"自宅";
    // Positions are in seconds of arc: 128400 / 3600 is 35:40:00 and 503700 / 3600 is 139:55:00,
    // as the editor's labels show them.
    table[0].latitude = 128400.0;
    table[0].longitude = 503700.0;
    table[0].range = 3.5;
    table[0].visible = 1;
    table[0].passCount = 2;
    table[0].lastPass = LocalTime(2005, 3, 1, 8, 5, 9);
    // This landmark gets no pass, unlike the first one, so its row in the list has neither a count
    // nor a time.
    table[1].name = u"駅";
    table[1].latitude = 128410.5;
    table[1].longitude = 503712.25;
    table[1].range = 1.2;
    table[1].text = u"改札です";
  }
  LandmarkEditorServices Services() {
    // Each bundle refers to the fixture's own fakes, so a test can script an answer or read a
    // message after the model was made. Both device folders are the temporary one, which keeps
    // files out of the user's.
    return {ui, dialogs, shell, sounds, recorder, nullptr, DeviceFolders{temp.path(), temp.path()}};
  }

  TempDir temp;
  // Edited by the editor itself: after a successful store the tests find the new values in these
  // slots.
  LandmarkSlots table;
  // Holds the answers a test has prepared for message boxes and the list of those that were shown.
  ScriptedUi ui;
  ScriptedDialogs dialogs;
  RecordingShell shell;
  RecordingSounds sounds;
  FakeRecorder recorder;
};

TEST_F(LandmarkWidgets, EditorShowsTheTableAndFollowsTheList) {
  // The 2 is the number of slots in use, so the list has two rows although the table has room for
  // more.
  LandmarkEditor model(table, 2, Services());
  model.editMode = true;
  model.initialRow = 0;
  model.Open();
  LandmarkEditorWidget widget(model);
  widget.show();
  EXPECT_EQ(widget.windowTitle(), QString("目印"));
  QListWidget* list = Child<QListWidget>(widget, "landmarks");
  // A row is the slot's number from 1 with three digits, the name and, after a pass, the count and
  // the last time. Without one just a space follows the name.
  EXPECT_EQ(Rows(list), (QStringList{"001.自宅：2回03/01 08:05:09", "002.駅 "}));
  EXPECT_EQ(list->currentRow(), 0);
  EXPECT_EQ(Child<QLineEdit>(widget, "name")->text(), QString("自宅"));
  EXPECT_EQ(Child<QLineEdit>(widget, "range")->text(), QString("3.5"));
  // The same button stores a change here and adds a landmark in new mode, where it reads 登録.
  EXPECT_EQ(Child<QPushButton>(widget, "register")->text(), QString("変更"));
  EXPECT_TRUE(Child<QPushButton>(widget, "delete")->isEnabled());
  EXPECT_EQ(Child<QLabel>(widget, "latitude")->text(), QString("緯度 35:40:0.000"));
  EXPECT_EQ(Child<QLabel>(widget, "longitude")->text(), QString("経度 139:55:0.000"));
  // Child itself fails the test for a missing name, so asking for the widget is the whole check.
  for (const char* name : {"play", "fold", "rec", "details", "clearHistory", "tokyo", "up"})
    Child<QWidget>(widget, name);
  GrabForReview(widget, "landmark_editor");

  list->setCurrentRow(1);
  EXPECT_EQ(Child<QLineEdit>(widget, "name")->text(), QString("駅"));
  EXPECT_EQ(Child<QPlainTextEdit>(widget, "text")->toPlainText(), QString("改札です"));
  EXPECT_EQ(Child<QLabel>(widget, "latitude")->text(), QString("緯度 35:40:10.500"));

  // Typed, then an arrow: the typing is replaced by the data.
  Type(Child<QLineEdit>(widget, "name"), "X");
  // The cursor stands at the end of the name, so the letter is appended, and the model learns of
  // it at once, before anything is stored.
  EXPECT_EQ(model.controls.name, u"駅X");
  Child<QPushButton>(widget, "up")->click();
  EXPECT_EQ(Child<QLineEdit>(widget, "name")->text(), QString("駅"));
  // One press of the arrow moves the position by 0.1 second of arc, from 10.500 to 10.600.
  EXPECT_EQ(Child<QLabel>(widget, "latitude")->text(), QString("緯度 35:40:10.600"));

  // Typed, then "変更": stored, the list refilled without a selection.
  Child<QLineEdit>(widget, "name")->selectAll();
  Type(Child<QLineEdit>(widget, "name"), "中央駅");
  Child<QPushButton>(widget, "register")->click();
  EXPECT_EQ(table[1].name, u"中央駅");
  EXPECT_EQ(Rows(list)[1], QString("002.中央駅 "));
  EXPECT_EQ(list->currentRow(), -1);

  // Esc does not end the editor; its OK does.
  Key(&widget, Qt::Key_Escape);
  EXPECT_TRUE(widget.isVisible());
  Child<QPushButton>(widget, "ok")->click();
  EXPECT_FALSE(widget.isVisible());
  EXPECT_EQ(widget.result(), LandmarkEditor::kResultOk);
}

TEST_F(LandmarkWidgets, EditorInNewModeRegistersWhatWasTyped) {
  LandmarkEditor model(table, 2, Services());
  // With editMode left alone the editor offers a new landmark at this position.
  model.latitude = 128000.0;
  model.longitude = 503000.0;
  model.Open();
  LandmarkEditorWidget widget(model);
  widget.show();
  // The proposed name counts on from the slots in use: two are taken, so it is 目印3.
  EXPECT_EQ(Child<QLineEdit>(widget, "name")->text(), QString("目印3"));
  EXPECT_EQ(Child<QPushButton>(widget, "register")->text(), QString("登録"));
  EXPECT_FALSE(Child<QPushButton>(widget, "delete")->isEnabled());
  GrabForReview(widget, "landmark_editor_new");

  // The empty text field offers the palette when it gains the focus.
  QPlainTextEdit* text = Child<QPlainTextEdit>(widget, "text");
  // A field gets its focus event only in the active window, and the events must be processed
  // before the palette can be there.
  widget.activateWindow();
  text->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(text->toPlainText(), QString("目印3です。 交差点 信号 右 左 前 後"));
  text->selectAll();
  Type(text, "右折");
  Child<QLineEdit>(widget, "range")->selectAll();
  Type(Child<QLineEdit>(widget, "range"), "2.5");
  // A new landmark starts ticked, so one click clears the box and 0 is stored.
  Child<QCheckBox>(widget, "visible")->click();
  // In new mode registering also closes the editor with the OK result, while in edit mode the
  // window stays open.
  Child<QPushButton>(widget, "register")->click();
  EXPECT_FALSE(widget.isVisible());
  EXPECT_EQ(widget.result(), LandmarkEditor::kResultOk);
  // Asserted before slot 2 is read, as the new landmark goes into the first slot after the two in
  // use.
  ASSERT_EQ(model.count(), 3);
  EXPECT_EQ(table[2].name, u"目印3");
  EXPECT_EQ(table[2].text, u"右折");
  EXPECT_EQ(table[2].range, 2.5);
  EXPECT_EQ(table[2].visible, 0);
}

// OK with a range that is refused keeps the window open with the edits and puts the focus
// on the range; corrected, OK stores them.
TEST_F(LandmarkWidgets, EditorOkWithARefusedRangeStaysOnTheField) {
  LandmarkEditor model(table, 2, Services());
  model.editMode = true;
  model.initialRow = 1;
  model.Open();
  LandmarkEditorWidget widget(model);
  widget.show();
  // Without an active window hasFocus() below would be false even if the editor had put the focus
  // on the range.
  widget.activateWindow();
  QApplication::processEvents();
  QLineEdit* name = Child<QLineEdit>(widget, "name");
  QLineEdit* range = Child<QLineEdit>(widget, "range");
  name->selectAll();
  Type(name, "中央駅");
  range->selectAll();
  Type(range, "-5");
  Child<QPushButton>(widget, "ok")->click();
  QApplication::processEvents();
  EXPECT_TRUE(widget.isVisible());
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].text, u"数値を入力してください。");
  EXPECT_TRUE(range->hasFocus());
  // The refused text is left selected, so the "4" typed further down replaces it without a
  // selectAll.
  EXPECT_EQ(range->selectedText(), QString("-5"));
  EXPECT_EQ(name->text(), QString("中央駅"));
  // Nothing is stored by halves: the name was valid, but it must wait until the range is accepted
  // too.
  EXPECT_EQ(table[1].name, u"駅");

  Type(range, "4");
  Child<QPushButton>(widget, "ok")->click();
  EXPECT_FALSE(widget.isVisible());
  EXPECT_EQ(table[1].name, u"中央駅");
  EXPECT_EQ(table[1].range, 4.0);
}

// A range typed and "表示" un-ticked before the text field's palette survive the next arrow;
// choosing another row asks before the edits go: Cancel stays, Yes registers them.
TEST_F(LandmarkWidgets, EditorKeepsEditsAcrossThePaletteArrowsAndRows) {
  LandmarkEditor model(table, 2, Services());
  model.editMode = true;
  model.initialRow = 0;
  model.Open();
  LandmarkEditorWidget widget(model);
  widget.show();
  widget.activateWindow();
  QApplication::processEvents();
  QLineEdit* range = Child<QLineEdit>(widget, "range");
  QCheckBox* visible = Child<QCheckBox>(widget, "visible");
  QPlainTextEdit* text = Child<QPlainTextEdit>(widget, "text");
  QListWidget* list = Child<QListWidget>(widget, "landmarks");
  // The focus starts elsewhere, so that moving it to the text field later is a real change and
  // brings up the palette.
  range->setFocus();
  range->selectAll();
  Type(range, "7.5");
  visible->click();
  text->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(text->toPlainText(), QString("自宅です。 交差点 信号 右 左 前 後"));
  Child<QPushButton>(widget, "up")->click();
  EXPECT_EQ(range->text(), QString("7.5"));
  EXPECT_FALSE(visible->isChecked());

  // A tap on the other row, answered Cancel: the list stays on the edited row.
  ui.answers = {MessageResult::Cancel};
  // The click goes to the viewport, which is the widget that receives the mouse in Qt's item
  // views; the item's rectangle is in its coordinates.
  Click(list->viewport(), list->visualItemRect(list->item(1)).center());
  QApplication::processEvents();
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].text, u"自宅 の変更を登録しますか");
  EXPECT_EQ(list->currentRow(), 0);
  // Qt keeps the current row and the selection apart, so both must be back on the edited row;
  // otherwise the list would mark one landmark while the fields show another.
  ASSERT_EQ(list->selectedItems().size(), 1);
  EXPECT_EQ(list->selectedItems()[0], list->item(0));
  EXPECT_EQ(Child<QLineEdit>(widget, "name")->text(), QString("自宅"));
  EXPECT_EQ(range->text(), QString("7.5"));

  ui.answers = {MessageResult::Yes};
  // A row chosen by the program takes the same way as a tap: the question comes, and Yes stores
  // the first landmark before the second one is shown.
  list->setCurrentRow(1);
  EXPECT_EQ(list->currentRow(), 1);
  EXPECT_EQ(Child<QLineEdit>(widget, "name")->text(), QString("駅"));
  EXPECT_EQ(table[0].range, 7.5);
  EXPECT_EQ(table[0].visible, 0);
  // The one press of the arrow is stored with the other edits: 128400.0 + 0.1. The tolerance is
  // for the rounding of the addition.
  EXPECT_NEAR(table[0].latitude, 128400.1, 1e-9);
  // The palette the field was filled with is stored as the landmark's text, although the user
  // typed nothing there.
  EXPECT_EQ(table[0].text, u"自宅です。 交差点 信号 右 左 前 後");
}

TEST_F(LandmarkWidgets, EditorsHistoryButtonEndsWithSix) {
  LandmarkEditor model(table, 2, Services());
  model.editMode = true;
  model.Open();
  LandmarkEditorWidget widget(model);
  widget.show();
  Child<QPushButton>(widget, "clearHistory")->click();
  // The button has a result code of its own, so the caller can tell a cleared history from an
  // ordinary OK.
  EXPECT_EQ(widget.result(), LandmarkEditor::kResultHistoryCleared);
  EXPECT_EQ(table[0].passCount, 0);
}

TEST_F(LandmarkWidgets, DetailSettingsShowAndRefuseTheMinutes) {
  DetailSettingsDialog model(ui);
  model.logMode = 2;
  model.type = 3;
  // 255 stands for no reset: the box is clear and the minutes are disabled when the dialog opens.
  model.rearmMinutes = 255;
  // Bit 1 is the box "flag" and bit 8 "onlyAnnounced", which are therefore the ticked ones below;
  // hideName, bit 16, is clear.
  model.displayBits = 1 | 8;
  model.Open();
  DetailSettingsDialogWidget widget(model);
  widget.show();
  EXPECT_EQ(widget.windowTitle(), QString("詳細設定"));
  QStringList titles;
  for (QGroupBox* group : widget.findChildren<QGroupBox*>()) titles << group->title();
  EXPECT_EQ(titles, (QStringList{"音声合成", "通過ログ", "表示詳細"}));
  QComboBox* type = Child<QComboBox>(widget, "type");
  ASSERT_EQ(type->count(), 7);
  EXPECT_EQ(type->currentText(), QString("文章、回数"));
  EXPECT_EQ(Child<QComboBox>(widget, "logMode")->currentText(), QString("共通ファイル"));
  QLineEdit* minutes = Child<QLineEdit>(widget, "minutes");
  EXPECT_FALSE(minutes->isEnabled());
  EXPECT_TRUE(Child<QCheckBox>(widget, "flag")->isChecked());
  EXPECT_TRUE(Child<QCheckBox>(widget, "onlyAnnounced")->isChecked());
  EXPECT_FALSE(Child<QCheckBox>(widget, "hideName")->isChecked());
  EXPECT_EQ(Child<QCheckBox>(widget, "passTime")->text(), QString("通過時刻を表示"));
  GrabForReview(widget, "detail_settings");

  Child<QCheckBox>(widget, "rearm")->click();
  EXPECT_TRUE(minutes->isEnabled());
  minutes->selectAll();
  // Refused as a number of minutes, since 255 already means that the reset is off. 254 is
  // accepted.
  Type(minutes, "255");
  widget.accept();
  // After a refusal accept() must leave the dialog open with one message shown, so the user can
  // correct the number.
  EXPECT_TRUE(widget.isVisible());
  ASSERT_EQ(ui.shown.size(), 1u);
  minutes->selectAll();
  Type(minutes, "254");
  Child<QCheckBox>(widget, "hideName")->click();
  type->setCurrentIndex(6);
  widget.accept();
  EXPECT_EQ(widget.result(), QDialog::Accepted);
  EXPECT_EQ(model.rearmMinutes, 254);
  // The two bits from the start are kept and hideName is added: 1 + 8 + 16 = 25.
  EXPECT_EQ(model.displayBits, 1 | 8 | 16);
  EXPECT_EQ(model.type, 6);
  EXPECT_EQ(model.logMode, 2);
}

// Ticking "指定時間でリセットする" last keeps every choice made before it.
TEST_F(LandmarkWidgets, DetailSettingsKeepEarlierChoicesWhenTheResetBoxIsTicked) {
  DetailSettingsDialog model(ui);
  model.logMode = 0;
  model.type = 0;
  model.rearmMinutes = 255;
  model.displayBits = 3;
  model.Open();
  DetailSettingsDialogWidget widget(model);
  widget.show();
  QComboBox* type = Child<QComboBox>(widget, "type");
  QComboBox* logMode = Child<QComboBox>(widget, "logMode");
  // Chosen while the reset box is still clear. Ticking it later updates the dialog, and these
  // choices must not fall back to the values the model was opened with.
  type->setCurrentIndex(4);
  logMode->setCurrentIndex(1);
  Child<QCheckBox>(widget, "flag")->click();
  Child<QCheckBox>(widget, "hideName")->click();
  QLineEdit* minutes = Child<QLineEdit>(widget, "minutes");
  Child<QCheckBox>(widget, "rearm")->click();
  EXPECT_TRUE(minutes->isEnabled());
  // The 255 that stands for no reset is not offered as minutes; the field starts at 0.
  EXPECT_EQ(minutes->text(), QString("0"));
  EXPECT_EQ(type->currentText(), QString("文章"));
  EXPECT_EQ(logMode->currentText(), QString("名称別ファイル"));
  EXPECT_FALSE(Child<QCheckBox>(widget, "flag")->isChecked());
  EXPECT_TRUE(Child<QCheckBox>(widget, "hideName")->isChecked());

  // Minutes typed, the box cleared and ticked again: the number stays.
  minutes->selectAll();
  Type(minutes, "25");
  Child<QCheckBox>(widget, "rearm")->click();
  EXPECT_FALSE(minutes->isEnabled());
  EXPECT_EQ(type->currentText(), QString("文章"));
  Child<QCheckBox>(widget, "rearm")->click();
  // Clearing the box disables the field but does not forget the number, so ticking it again brings
  // back 25 and not 0.
  EXPECT_EQ(minutes->text(), QString("25"));
  widget.accept();
  EXPECT_EQ(widget.result(), QDialog::Accepted);
  EXPECT_EQ(model.type, 4);
  EXPECT_EQ(model.logMode, 1);
  // From 3, which is 1 | 2, the click on "flag" takes away 1 and the one on hideName adds 16. Bit
  // 2 was not touched and stays.
  EXPECT_EQ(model.displayBits, 2 | 16);
  EXPECT_EQ(model.rearmMinutes, 25);
}

TEST_F(LandmarkWidgets, FileBrowserListsMovesAndChooses) {
  // The folder must exist before a file can be written into it.
  MakeDirectories(temp.File("Maps"));
  WriteFileText(temp.File("a.mm5"), "0\r\n");
  WriteFileText(temp.File("Maps/b.mm5"), "0\r\n");
  FileBrowserDialog model(ui);
  model.folder = Utf16FromUtf8(temp.path());
  // The pattern begins with the slash that separates it from the folder.
  model.pattern = u"/*.mm5";
  model.Open();
  FileBrowserDialogWidget widget(model);
  widget.resize(240, 320);
  widget.show();
  // Lets the list be laid out; the rectangles of its rows, used for the clicks below, depend on
  // that.
  QApplication::processEvents();
  EXPECT_EQ(widget.windowTitle(), QString("開く"));
  EXPECT_EQ(Child<QPushButton>(widget, "confirm")->text(), QString("開く"));
  EXPECT_EQ(Child<QPushButton>(widget, "cancel")->text(), QString("ｷｬﾝｾﾙ"));
  EXPECT_EQ(Child<QPushButton>(widget, "up")->text(), QString("上"));
  EXPECT_TRUE(Child<QLineEdit>(widget, "name")->isReadOnly());
  EXPECT_EQ(Child<QPlainTextEdit>(widget, "folder")->toPlainText(),
            QString::fromStdString(temp.path()));
  QListWidget* list = Child<QListWidget>(widget, "entries");
  // Files come first, with a space before the name, then the folders, and the way up is last.
  EXPECT_EQ(Rows(list), (QStringList{" a.mm5", "∇[Maps]", "△[上のフォルダへ]"}));
  GrabForReview(widget, "file_browser");

  // A double click on a folder: its first click opens the folder, and the second, landing on
  // the new folder's first entry, chooses nothing.
  const QRect maps = list->visualItemRect(list->item(1));
  // The point is that of row 1. In the refilled list row 1 is the way up, so a second click that
  // counted would leave the folder again, which the checks of the rows and of model.folder would
  // show.
  DoubleClick(list->viewport(), maps.center());
  EXPECT_EQ(Rows(list), (QStringList{" b.mm5", "△[上のフォルダへ]"}));
  EXPECT_EQ(model.folder, Utf16FromUtf8(temp.File("Maps")));
  EXPECT_TRUE(widget.isVisible());
  Child<QPushButton>(widget, "confirm")->click();  // no file chosen: stays
  EXPECT_TRUE(widget.isVisible());
  // Taken anew, because the rows have been replaced since the first rectangle was asked for.
  const QRect first = list->visualItemRect(list->item(0));
  DoubleClick(list->viewport(), first.center());
  EXPECT_FALSE(widget.isVisible());
  EXPECT_EQ(widget.result(), QDialog::Accepted);
  EXPECT_EQ(model.resultPath, Utf16FromUtf8(temp.File("Maps/b.mm5")));
}

TEST_F(LandmarkWidgets, FileBrowserSavesUnderATypedName) {
  FileBrowserDialog model(ui);
  model.saveMode = true;
  model.folder = Utf16FromUtf8(temp.path());
  model.pattern = u"/*.mm5";
  model.Open();
  FileBrowserDialogWidget widget(model);
  widget.show();
  EXPECT_EQ(Child<QPushButton>(widget, "confirm")->text(), QString("書出"));
  QLineEdit* name = Child<QLineEdit>(widget, "name");
  EXPECT_FALSE(name->isReadOnly());
  // Typed without an extension: the .mm5 of the result comes from the pattern.
  Type(name, "landmarks");
  // Return in the name field confirms just as the button does.
  Key(name, Qt::Key_Return);
  EXPECT_EQ(widget.result(), QDialog::Accepted);
  EXPECT_EQ(model.resultPath, Utf16FromUtf8(temp.File("landmarks.mm5")));

  FileBrowserDialog cancelled(ui);
  cancelled.Open();
  FileBrowserDialogWidget second(cancelled);
  second.show();
  Key(&second, Qt::Key_Escape);
  EXPECT_FALSE(second.isVisible());
  // Esc must reach the model as well as the window: it is closed, but not accepted, so a caller
  // does not take a path from it.
  EXPECT_TRUE(cancelled.closed());
  EXPECT_FALSE(cancelled.accepted());
}

TEST_F(LandmarkWidgets, RecorderWithoutASoundServerSaysSo) {
  // Points the sound library at a socket that does not exist, so recording fails even on a machine
  // with a running sound server. It is set before the dialog is made, in case that already looks
  // for the server.
  setenv("PULSE_SERVER", ("unix:" + temp.File("none")).c_str(), 1);
  VoiceRecorderDialog dialog(temp.File("memo.wav"));
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), QString("録音"));
  EXPECT_TRUE(Child<QPushButton>(dialog, "record")->isEnabled());
  EXPECT_FALSE(Child<QPushButton>(dialog, "stop")->isEnabled());
  GrabForReview(dialog, "voice_recorder");
  Child<QPushButton>(dialog, "record")->click();
  EXPECT_EQ(Child<QLabel>(dialog, "state")->text(),
            QString("録音できません（音声入力がありません）"));
  // The failed start must not leave the dialog as if it were recording.
  EXPECT_FALSE(Child<QPushButton>(dialog, "stop")->isEnabled());
  dialog.reject();
  EXPECT_FALSE(dialog.stored());
  // No empty file may be left behind when nothing was recorded.
  EXPECT_FALSE(FileExists(temp.File("memo.wav")));
  // The environment belongs to the whole process, so the setting would otherwise reach the tests
  // that run later.
  unsetenv("PULSE_SERVER");
}

}  // namespace

namespace {

// Beside the device's form: the position in "座標の表示"'s form, taken back with "移動", and the
// list's distance column in order of distance on request.
TEST_F(LandmarkWidgets, EditorShowsTheChosenFormAndTheDistances) {
  LandmarkEditor model(table, 2, Services());
  model.editMode = true;
  model.coordinateFormat = 3;  // UTM
  model.hasHere = true;
  // Half a second of arc north and a quarter west of 駅, about 15 m and 6 m. The distance is thus
  // 17 m, and the bearing of 158° is the direction from here to the landmark, south-south-east.
  model.hereLatitude = 128411.0;  // beside 駅
  model.hereLongitude = 503712.0;
  model.Open();
  LandmarkEditorWidget widget(model);
  widget.show();
  QListWidget* list = Child<QListWidget>(widget, "landmarks");
  EXPECT_EQ(Rows(list),
            (QStringList{"001.自宅：2回03/01 08:05:09  454m 222°", "002.駅   17m 158°"}));
  Child<QCheckBox>(widget, "sortByDistance")->setChecked(true);
  // The row moves to the top but keeps 002, the number of its slot in the table.
  EXPECT_EQ(Rows(list)[0], QString("002.駅   17m 158°"));
  // In sorted order row 0 is slot 1, so the fields must show 駅; using the row as the slot's index
  // would show 自宅.
  list->setCurrentRow(0);
  EXPECT_EQ(Child<QLineEdit>(widget, "name")->text(), QString("駅"));
  QLineEdit* coordinate = Child<QLineEdit>(widget, "coordinate");
  EXPECT_EQ(coordinate->text(), QString("54S 402262 3947839"));
  GrabForReview(widget, "landmark_editor_utm");

  coordinate->selectAll();
  Type(coordinate, "61S 402262 3947839");
  Child<QPushButton>(widget, "fromCoordinate")->click();
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].text, u"UTMゾーンは1〜60です。");
  // A refused position leaves the model where it was.
  EXPECT_EQ(model.latitude, 128410.5);
  // The focus can be checked only when the window is active, which this test does not force;
  // otherwise the check passes.
  EXPECT_TRUE(coordinate->hasFocus() || !widget.isActiveWindow());

  coordinate->selectAll();
  // The northing is 1000 m larger. A second of latitude is about 30.8 m, so the point moves north
  // by about 32.44 seconds.
  Type(coordinate, "54S 402262 3948839");
  Key(coordinate, Qt::Key_Return);
  EXPECT_NEAR(model.latitude, 128410.5 + 32.44, 0.1);
  // 128410.5 + 32.44 is about 35:40:42.9; the first eleven characters end before the fraction,
  // which depends on the conversion's rounding.
  EXPECT_EQ(Child<QLabel>(widget, "latitude")->text().left(11), QString("緯度 35:40:42"));
}

}  // namespace
