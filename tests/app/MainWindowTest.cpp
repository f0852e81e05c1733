// The real main window on the offscreen platform: its menus and command bar against the
// menu tables, the update handlers as menus open, the document commands through the file
// chooser, the map widget's picture against the core's back buffer, the about box and the
// question before closing.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>
#include <QUrl>
#include <filesystem>

#include "AppTestSupport.h"
#include "app/AboutBoxWidget.h"
#include "app/CMainFrame.h"
#include "app/MapWidget.h"
#include "app/MenuBuilder.h"
#include "base/CommandIds.h"
#include "base/Text.h"
#include "data/TrackFile.h"
#include "settings/Settings.h"
#include "view/CMyKurevoView.h"
#include "view/DocumentCommands.h"
#include "view/MenuTables.h"

namespace {

// The menu as the user sees it, in the core test's text form (additions unmarked).
void Render(const QMenu& menu, int depth, std::string& out) {
  // Hidden actions are skipped because the bar keeps actions for unused recent-file slots. Each
  // level indents by two spaces, and a command line is its id, a space and its text.
  for (QAction* action : menu.actions()) {
    if (!action->isVisible()) continue;
    out.append(static_cast<size_t>(depth) * 2, ' ');
    if (action->isSeparator()) {
      out.append("-\n");
    } else if (action->menu()) {
      out.append("[").append(action->text().toStdString()).append("]\n");
      Render(*action->menu(), depth + 1, out);
    } else {
      out.append(std::to_string(action->data().toInt()))
          .append(" ")
          .append(action->text().toStdString())
          .append("\n");
    }
  }
}

// Writes the same line format from the tables as the overload above does from the live menu, so
// both sides can be compared as one string. A change to one format must be made in the other.
void Render(std::span<const MenuEntry> entries, int depth, std::string& out) {
  for (const MenuEntry& e : entries) {
    out.append(static_cast<size_t>(depth) * 2, ' ');
    if (e.IsSeparator()) {
      out.append("-\n");
    } else if (e.IsSubMenu()) {
      out.append("[").append(ToUtf8(e.text)).append("]\n");
      Render(e.children, depth + 1, out);
    } else {
      out.append(std::to_string(e.id)).append(" ").append(ToUtf8(e.text)).append("\n");
    }
  }
}

// Matches the whole title exactly and returns null when no top-level menu has it, so callers check
// the result before use.
QMenu* TopMenu(CMainFrame& frame, const QString& title) {
  for (QAction* action : frame.menuBar()->actions()) {
    if (action->text() == title) return action->menu();
  }
  return nullptr;
}

// Every menu of the bar, depth first.
void AllMenus(QMenu* menu, std::vector<QMenu*>& out) {
  // The menu itself goes in before its submenus, so parents are opened before their children, as a
  // user would do it.
  out.push_back(menu);
  for (QAction* action : menu->actions()) {
    if (action->menu()) AllMenus(action->menu(), out);
  }
}

// Emits the signal without popping the menu up, so the slots connected to it run at once and no
// popup is left open.
void ShowMenu(QMenu* menu) { emit menu->aboutToShow(); }

// Looks the action up by command id, so tests can trigger a command without knowing which menu
// holds it.
QAction* MenuAction(CMyKurevoApp& app, int id) { return app.frame().actions()->Find(id); }

class MainWindow : public ::testing::Test, public AppFixture {
 protected:
  // Passes only when not a single pixel differs.
  void ExpectViewportShowsBackBuffer(CMyKurevoApp& app) {
    EXPECT_EQ(PixelsUnlikeTheBackBuffer(app), 0);
  }
};

}  // namespace

TEST_F(MainWindow, MenusAndCommandBarFollowTheTables) {
  CMyKurevoApp& app = Start();
  ASSERT_TRUE(app.InitInstance());
  CMainFrame& frame = app.frame();
  EXPECT_EQ(frame.windowTitle(), "Kurevo");

  std::string shown, expected;
  for (QAction* top : frame.menuBar()->actions()) {
    shown.append("[").append(top->text().toStdString()).append("]\n");
    // Depth 1, because the title was just written at depth 0; this lines up with the table side,
    // which starts at depth 0 and recurses from there.
    Render(*top->menu(), 1, shown);
    std::vector<QMenu*> menus;
    AllMenus(top->menu(), menus);
    // Opened only after the text was taken, since update handlers may reword items, and before the
    // loop below, which compares each action with its handler's state.
    for (QMenu* menu : menus) ShowMenu(menu);
  }
  Render(MainMenu(), 0, expected);
  EXPECT_EQ(shown, expected);

  // One action per command, shared by the menu and the command bar; an item whose handler
  // is not there is disabled, and the rest show their update handler's state.
  for (const auto& [id, action] : frame.actions()->actions()) {
    SCOPED_TRACE(id);
    const CommandState state = app.router().State(id);
    EXPECT_EQ(action->isEnabled(), state.enabled);
    if (!app.router().Has(id)) {
      EXPECT_FALSE(action->isEnabled());
    }
  }
  EXPECT_FALSE(
      MenuAction(app, command::kRecentFirst)->isEnabled());  // the empty list's placeholder
  EXPECT_TRUE(MenuAction(app, command::kFileOpen)->isEnabled());
  EXPECT_FALSE(MenuAction(app, command::kExportTrackGpx)->isEnabled() &&
               !app.router().Has(command::kExportTrackGpx));

  std::vector<int> buttons;
  for (QAction* action : frame.commandBar()->actions()) {
    // Separators become 0, the form in which the button table is compared.
    buttons.push_back(action->isSeparator() ? 0 : action->data().toInt());
    if (!action->isSeparator()) {
      // Compares pointers, not texts: the button must be the very same action as the menu item, so
      // that state set once shows in both places.
      EXPECT_EQ(action, MenuAction(app, action->data().toInt()));
      // QIcon does not scale a picture up and gives an empty pixmap for a missing one, so the
      // exact size shows that a picture of at least 32 by 30 is there.
      EXPECT_EQ(action->icon().pixmap(32, 30).size(), QSize(32, 30));
    }
  }
  EXPECT_EQ(buttons, std::vector<int>(CommandBarButtons().begin(), CommandBarButtons().end()));
  EXPECT_EQ(MenuAction(app, command::kFileOpen)->shortcut(), QKeySequence("Ctrl+O"));
}

TEST_F(MainWindow, UpdateHandlersRunAsTheMenuOpens) {
  CMyKurevoApp& app = Start();
  ASSERT_TRUE(app.InitInstance());
  QMenu* view = TopMenu(app.frame(), QString::fromUtf16(u"表示"));
  ASSERT_NE(view, nullptr);
  QAction* track = MenuAction(app, command::kShowTrack);
  QAction* satellites = MenuAction(app, command::kShowSatellites);
  // The marks are set by the update handlers, so each look at them must follow a ShowMenu.
  ShowMenu(view);
  EXPECT_FALSE(track->isChecked());
  EXPECT_TRUE(satellites->isChecked());
  EXPECT_EQ(satellites->text(), QString::fromUtf16(u"衛星+経緯度"));

  // The command changes the view's mode at once, while the marks in the menu follow at the next
  // opening. Track and satellites are then checked the other way round, and a second trigger takes
  // the mode back.
  track->trigger();
  EXPECT_TRUE(app.view().map.mapMode);
  ShowMenu(view);
  EXPECT_TRUE(track->isChecked());
  EXPECT_FALSE(satellites->isChecked());
  track->trigger();
  ShowMenu(view);
  EXPECT_FALSE(track->isChecked());
}

TEST_F(MainWindow, OpenThroughTheFileChooserSaveAsAndTheRecentList) {
  // Twelve points go into the file, so a trackCount of 12 below shows that the whole track was
  // read.
  const std::string path = TrackFileOf("walk.mmm", 12);
  CMyKurevoApp& app = Start();
  ASSERT_TRUE(app.InitInstance());
  // Must be registered before the trigger: the command runs the chooser modally and does not
  // return until this callback has closed it. The ASSERT inside leaves only the callback, not the
  // test.
  OnNextModal([&](QWidget* modal) {
    auto* chooser = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->nameFilters(), QStringList{QString::fromUtf16(u"軌跡データ(*.mmm)")});
    AcceptChooser(chooser, path);
  });
  MenuAction(app, command::kFileOpen)->trigger();
  EXPECT_EQ(app.document().track.trackCount, 12);
  EXPECT_EQ(app.frame().windowTitle(), "walk.mmm - Kurevo");

  // Save as under a typed name without extension: the chooser adds ".mmm".
  const std::string copy = temp.File("copy");
  OnNextModal([&](QWidget* modal) {
    auto* chooser = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->acceptMode(), QFileDialog::AcceptSave);
    AcceptChooser(chooser, copy);
  });
  MenuAction(app, command::kFileSaveAs)->trigger();
  EXPECT_TRUE(std::filesystem::exists(copy + ".mmm"));

  QMenu* tools = TopMenu(app.frame(), QString::fromUtf16(u"ﾂｰﾙ"));
  ShowMenu(tools);
  // The newest file comes first: saving as copy.mmm pushed walk.mmm to second place. Slot numbers
  // count from zero, so kRecentFirst + 1 shows "2" and belongs to kRecentFile[1]; the third slot
  // has no file and stays hidden.
  EXPECT_EQ(MenuAction(app, command::kRecentFirst)->text(), "1 copy.mmm");
  EXPECT_EQ(MenuAction(app, command::kRecentFirst + 1)->text(), "2 walk.mmm");
  EXPECT_TRUE(MenuAction(app, command::kRecentFirst + 1)->isVisible());
  EXPECT_FALSE(MenuAction(app, command::kRecentFirst + 2)->isVisible());
  // Stored at once, where the next run reads it.
  EXPECT_EQ(ReadText(*settings, setting::kRecentFile[1]), Utf16FromUtf8(path));
}

TEST_F(MainWindow, AFileDroppedOntoTheMapOpensAfterTheDrop) {
  // A name outside ASCII also checks that the path survives the conversions on its way to the
  // window title. The two point counts differ, so the count tells which file was opened.
  const std::string first = TrackFileOf("歩き.mmm", 12);
  const std::string second = TrackFileOf("second.mmm", 5);
  CMyKurevoApp& app = Start();
  ASSERT_TRUE(app.InitInstance());
  QWidget* viewport = app.frame().mapWidget()->viewport();
  EXPECT_TRUE(viewport->acceptDrops());
  // Delivers the event synchronously and returns whether the viewport accepted it. The events hold
  // only a pointer to the mime data, so the caller's object must outlive the call.
  auto send = [viewport](QEvent::Type type, const QMimeData& data) {
    const QPointF at(20, 20);
    if (type == QEvent::Drop) {
      QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(viewport, &drop);
      return drop.isAccepted();
    }
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    return enter.isAccepted();
  };

  // A name of no kind the program takes is refused as the drag enters.
  QMimeData text;
  text.setUrls({QUrl::fromLocalFile(temp.File("notes.txt").c_str())});
  EXPECT_FALSE(send(QEvent::DragEnter, text));

  // Of several files only the first is opened, once the drop has returned.
  QMimeData tracks;
  tracks.setUrls({QUrl::fromLocalFile(QString::fromStdString(first)),
                  QUrl::fromLocalFile(QString::fromStdString(second))});
  EXPECT_TRUE(send(QEvent::DragEnter, tracks));
  EXPECT_TRUE(send(QEvent::Drop, tracks));
  // Still 0 right after the drop, because opening waits for the event loop. ProcessUntil then runs
  // it until the count is 12, the first file's, not 5, the second's.
  EXPECT_EQ(app.document().track.trackCount, 0);
  ASSERT_TRUE(ProcessUntil([&] { return app.document().track.trackCount == 12; }));
  EXPECT_EQ(app.frame().windowTitle(), QString::fromUtf16(u"歩き.mmm - Kurevo"));
}

TEST_F(MainWindow, MapWidgetShowsTheBackBuffer) {
  const std::string path = TrackFileOf("walk.mmm", 40);
  CMyKurevoApp& app = Start(path);
  ASSERT_TRUE(app.InitInstance());
  // The buffer becomes valid only as events are processed, so sizes and pixels can't be compared
  // before this.
  ASSERT_TRUE(ProcessUntil([&] { return app.view().backBuffer.IsValid(); }));
  const QSize viewport = app.frame().mapWidget()->viewport()->size();
  EXPECT_EQ(app.view().backBuffer.width(), viewport.width());
  EXPECT_EQ(app.view().clientHeight, viewport.height());
  ExpectViewportShowsBackBuffer(app);  // the status panels

  MenuAction(app, command::kShowTrack)->trigger();  // the track-only plot
  ExpectViewportShowsBackBuffer(app);

  // A larger window: the back buffer follows the new client size.
  app.frame().resize(app.frame().width() + 64, app.frame().height() + 32);
  // Measured against the viewport, not the frame, because menu bar, command bar and frame take
  // their share of the window's size.
  ASSERT_TRUE(ProcessUntil([&] {
    return app.view().backBuffer.width() == app.frame().mapWidget()->viewport()->width();
  }));
  ExpectViewportShowsBackBuffer(app);
}

TEST_F(MainWindow, APaintOfPartOfTheMapWidgetShowsThatPartOfTheBackBuffer) {
  CMyKurevoApp& app = Start(TrackFileOf("walk.mmm", 40));
  ASSERT_TRUE(app.InitInstance());
  ASSERT_TRUE(ProcessUntil([&] { return app.view().backBuffer.IsValid(); }));
  QWidget* viewport = app.frame().mapWidget()->viewport();
  const int w = viewport->width(), h = viewport->height();
  // Refers to the back buffer's own pixels, so nothing in the loop below may resize or replace
  // that buffer.
  const ImageView buffer = static_cast<const DibSurface&>(app.view().backBuffer).View();
  struct Case {
    const char* name;
    QRect rect;
  };
  // Positions and widths are chosen around the three-byte pixels: 61 pixels are 183 bytes, no
  // multiple of four, and x = 7 starts at byte 21 of its row. The edge cases end exactly on the
  // last column, w - 1, or the last row, h - 1.
  const Case cases[] = {
      {"inside, odd width", QRect(7, 5, 61, 33)},
      {"at the left edge", QRect(0, 10, 5, 3)},
      {"one pixel", QRect(13, 17, 1, 1)},
      {"to the right edge", QRect(w - 9, 0, 9, 40)},
      {"the last rows, whole", QRect(0, h - 3, w, 3)},
  };
  // Fills the image before painting, so a pixel drawn outside the rectangle shows up. The alpha is
  // ff because pixel() returns opaque colours for an RGB32 image, and the comparison covers all 32
  // bits.
  constexpr QRgb kUntouched = 0xff123456;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QImage shown(w, h, QImage::Format_RGB32);
    shown.fill(kUntouched);
    // render() places the region's top left corner at the given offset, so passing the rectangle's
    // own corner keeps viewport and image coordinates equal. Empty flags leave out the window
    // background and child widgets; only the viewport's own painting lands in the image.
    viewport->render(&shown, c.rect.topLeft(), QRegion(c.rect), QWidget::RenderFlags());
    int wrong = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        // Three bytes per pixel in the order blue, green, red, hence the reversed indexes in qRgb.
        // For the one-pixel case at (13, 17) the address is 17 strides plus 39 bytes.
        const uint8_t* bgr = buffer.bits + static_cast<ptrdiff_t>(y) * buffer.stride + 3 * x;
        const QRgb expected = c.rect.contains(x, y) ? qRgb(bgr[2], bgr[1], bgr[0]) : kUntouched;
        // Counted rather than expected pixel by pixel, so a bad case reports one number instead of
        // thousands of failures.
        wrong += shown.pixel(x, y) != expected;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(MainWindow, AboutBoxChoosesThePortAndInitialisesWhileOpen) {
  // Written before the application starts, so it is in the settings whenever they are read. Index
  // 1 is the second port and appears in row 2 as COM2, since row 0 holds the "選択" entry.
  WriteText(*settings, setting::kCommDevice[1], u"/dev/ttyGPS");
  CMyKurevoApp& app = Start();
  ASSERT_TRUE(app.InitInstance());
  std::vector<int> posted;
  // Set after InitInstance, so this recorder is the handler in place when the box posts its
  // command, and the test sees just the id.
  app.frame().mapWidget()->onPostedCommand = [&](int id) { posted.push_back(id); };
  OnNextModal([&](QWidget* modal) {
    auto* box = qobject_cast<AboutBoxWidget*>(modal);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), QString::fromUtf16(u"バージョン情報 (Kurevo)"));
    ASSERT_EQ(box->portList()->count(), 11);  // the nine, gpsd and a recorded log
    EXPECT_EQ(box->portList()->itemText(0), QString::fromUtf16(u"選択"));
    EXPECT_EQ(box->portList()->itemText(2), "COM2: /dev/ttyGPS");
    EXPECT_EQ(box->portList()->currentIndex(), 4);  // COMM/PORT never written
    QTest::mouseClick(box->initialiseButton(), Qt::LeftButton);
    // The command is posted, not called, so the event loop has to run before it arrives, here
    // while the box is still modal.
    ProcessUntil([&] { return !posted.empty(); });
    EXPECT_TRUE(box->isVisible());  // the box stays open
    // Row and stored number agree: row 2 is COM2, and accepting writes 2 to the port setting.
    box->portList()->setCurrentIndex(2);
    box->accept();
  });
  MenuAction(app, command::kAppAbout)->trigger();
  // The whole list is compared, so a second post of the command would fail as well.
  EXPECT_EQ(posted, std::vector<int>{32804});
  EXPECT_EQ(ReadInt(*settings, setting::kCommPort), 2);

  // Cancel stores nothing.
  OnNextModal([&](QWidget* modal) {
    auto* box = qobject_cast<AboutBoxWidget*>(modal);
    ASSERT_NE(box, nullptr);
    // Row 7 differs from the stored 2, so the check after rejecting would notice if the choice had
    // been written.
    box->portList()->setCurrentIndex(7);
    box->reject();
  });
  MenuAction(app, command::kAppAbout)->trigger();
  EXPECT_EQ(ReadInt(*settings, setting::kCommPort), 2);
}

TEST_F(MainWindow, ClosingAsksAboutAChangedTrackAndKeepsTheLandmarks) {
  CMyKurevoApp& app = Start();
  ASSERT_TRUE(app.InitInstance());
  // The track is built in memory and has no file, which is why the question names it "無題".
  TrackPoint point;
  point.time = 1715475600;
  app.document().track.AppendPoint(point);
  app.document().SetModifiedFlag();

  // Arms the reply for one box only, so it is called anew before each exit. The pointer is
  // captured by value and used after this function has returned, which works because the callers
  // pass string literals.
  auto answer = [](const char16_t* button) {
    OnNextModal([button](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->text(), QString::fromUtf16(u"無題 への変更を保存しますか?"));
      for (QAbstractButton* b : box->buttons()) {
        // Buttons are found by their Japanese label, so the test also depends on those texts; a
        // label that matches nothing clicks nothing.
        if (b->text() == QString::fromUtf16(button)) b->click();
      }
    });
  };
  // Cancelling must stop the close before anything is written: the window stays and no landmark
  // file exists yet.
  answer(u"キャンセル");
  MenuAction(app, command::kAppExit)->trigger();
  EXPECT_TRUE(app.frame().isVisible());
  EXPECT_FALSE(std::filesystem::exists(Documents() + "/Kurevo_LM.mm4"));

  // "No" discards only the track; the landmarks are saved without a question of their own.
  answer(u"いいえ");
  MenuAction(app, command::kAppExit)->trigger();
  EXPECT_FALSE(app.frame().isVisible());
  // The changed landmarks were written as the frame closed.
  EXPECT_TRUE(std::filesystem::exists(Documents() + "/Kurevo_LM.mm4"));
}

TEST_F(MainWindow, UnreadableCommandLineTrackFailsStartUpWithAMessage) {
  // Only a path: the test never writes a file there, so reading it has to fail.
  const std::string missing = temp.File("nothing-here.mmm");
  CMyKurevoApp& app = Start(missing);
  QString text;
  // Armed before InitInstance, because the message box opens inside that call and blocks it until
  // OK is clicked. The text is copied out so that it can be checked after the box has closed.
  OnNextModal([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    text = box->text();
    box->button(QMessageBox::Ok)->click();
  });
  // The failure reaches the caller as false, and the main window must not have been left showing.
  EXPECT_FALSE(app.InitInstance());
  EXPECT_TRUE(text.contains(QString::fromStdString(missing)));
  EXPECT_FALSE(app.frame().isVisible());
}
