// The English interface: the language the desktop or the setting chooses, every Japanese
// text of the program with its English, composed messages translated part by part, and the
// real window's menus and dialogs with no Japanese left. The Japanese interface stays as
// written.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <cerrno>

#include "AppTestSupport.h"
#include "DialogWidgetTesting.h"
#include "alarms/SoundPlayer.h"
#include "app/AboutBoxWidget.h"
#include "app/CMainFrame.h"
#include "app/DetailSettingsDialogWidget.h"
#include "app/FileBrowserDialogWidget.h"
#include "app/FirstStartPanel.h"
#include "app/GeneralSettingsDialogWidget.h"
#include "app/InterfaceLanguage.h"
#include "app/ReferencePointDialogWidget.h"
#include "app/TrackInfoDialogWidget.h"
#include "app/TrackRangeDialogWidget.h"
#include "app/VoiceRecorderDialog.h"
#include "base/FileIo.h"
#include "base/Text.h"
#include "base/UiText.h"
#include "data/GpxCommands.h"
#include "data/GpxFile.h"
#include "data/WriteFailures.h"
#include "dialogs/AboutBox.h"
#include "dialogs/DetailSettingsDialog.h"
#include "dialogs/FileBrowserDialog.h"
#include "dialogs/GeneralSettingsDialog.h"
#include "dialogs/ReferencePointDialog.h"
#include "dialogs/TrackInfoDialog.h"
#include "dialogs/TrackRangeDialog.h"
#include "geo/Coordinates.h"
#include "render/RulerLayer.h"
#include "settings/MemorySettingsStore.h"
#include "support/FakeClock.h"
#include "support/TempDir.h"

namespace {

// Checks the program's texts in both interface languages by scanning the sources for Japanese
// literals, translating composed messages and reading the texts off real menus and dialogs. The
// language is installed on the one application object of the process, so it is shared state: a
// test installs it before it builds a window or translates, and removes it at its end.
// JapaneseLiterals feeds the tests that compare the sources with the translations, ShownTexts and
// CollectMenuTexts gather what widgets show, and HasJapanese judges the results. It looks at
// single UTF-16 units, so punctuation such as 。 (0x3002) or a character stored as a surrogate pair
// does not count as Japanese.
bool HasJapanese(const QString& text) {
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    // Kana, the CJK ideographs and the full- and half-width forms.
    if ((u >= 0x3040 && u <= 0x30ff) || (u >= 0x4e00 && u <= 0x9fff) ||
        (u >= 0xff01 && u <= 0xff9f)) {
      return true;
    }
  }
  return false;
}

QString Q(std::u16string_view text) {
  // The size goes along because a string_view need not end in a null character. The QString holds
  // its own copy, so it may outlive the view.
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

class InterfaceLanguageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes first because the next statement dereferences QCoreApplication::instance(), which is
    // null while no application object exists.
    TestApplication();
    ASSERT_TRUE(
        InstallInterfaceLanguage(*QCoreApplication::instance(), InterfaceLanguage::English));
  }
  // The other tests run in the Japanese interface without Qt's translation.
  void TearDown() override { RemoveInterfaceLanguage(); }
};

struct LanguageCase {
  // Becomes the suffix of the test's name, so it must be unique in the suite and hold only
  // letters, digits and underscores; hence "CUtf8" for the locale "C.UTF-8".
  const char* name;
  // 1 asks for Japanese and 2 for English whatever the locale says; 0 leaves the choice to the
  // locale. The unknown value 7 is tried with a Japanese locale and must end in Japanese.
  int32_t setting;
  const char* locale;
  InterfaceLanguage expected;
};

// Needs no installed language and no application object: the function under test is handed the
// setting and the locale as plain values.
class LanguageChoice : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(LanguageChoice, FollowsTheLocaleUnlessTheSettingNamesOne) {
  const LanguageCase& c = GetParam();
  EXPECT_EQ(ChooseInterfaceLanguage(c.setting, QString::fromUtf8(c.locale)), c.expected);
}

constexpr InterfaceLanguage kJa = InterfaceLanguage::Japanese;
constexpr InterfaceLanguage kEn = InterfaceLanguage::English;
// The rows show that English is the choice for a foreign country, not just for English-speaking
// ones: de_DE gives English. The locales C, C.UTF-8 and POSIX name no country and give Japanese.
INSTANTIATE_TEST_SUITE_P(Cases, LanguageChoice,
                         ::testing::Values(LanguageCase{"Japanese", 0, "ja_JP.UTF-8", kJa},
                                           LanguageCase{"English", 0, "en_US.UTF-8", kEn},
                                           LanguageCase{"British", 0, "en_GB", kEn},
                                           LanguageCase{"OtherCountry", 0, "de_DE.UTF-8", kEn},
                                           LanguageCase{"C", 0, "C", kJa},
                                           LanguageCase{"CUtf8", 0, "C.UTF-8", kJa},
                                           LanguageCase{"Posix", 0, "POSIX", kJa},
                                           LanguageCase{"Unset", 0, "", kJa},
                                           LanguageCase{"SettingJapanese", 1, "en_US.UTF-8", kJa},
                                           LanguageCase{"SettingEnglish", 2, "ja_JP.UTF-8", kEn},
                                           LanguageCase{"SettingUnknown", 7, "ja_JP.UTF-8", kJa}),
                         [](const auto& info) { return std::string(info.param.name); });

// Every u"…" literal with Japanese in the program's sources, with its file.
std::vector<std::pair<QString, QString>> JapaneseLiterals() {
  std::vector<std::pair<QString, QString>> literals;
  // A backslash and the character after it are taken as a pair, so an escaped quote does not end
  // the literal: u"A\"B" is captured as A\"B. The match works within one source line, so a text
  // written as several adjoining literals on several lines yields several entries.
  static const QRegularExpression literal(QStringLiteral("u\"((?:[^\"\\\\]|\\\\.)*)\""));
  // PK_SOURCE_DIR must be a string literal, since it is joined to "/src" by the preprocessor's
  // concatenation of adjoining literals.
  QDirIterator files(QStringLiteral(PK_SOURCE_DIR "/src"), {"*.cpp", "*.h"}, QDir::Files,
                     QDirIterator::Subdirectories);
  while (files.hasNext()) {
    const QString path = files.next();
    QFile file(path);
    // A file that cannot be opened is passed over without a failure here. The minimum number of
    // literals asserted in the English test is what notices a scan that found too little.
    if (!file.open(QIODevice::ReadOnly)) continue;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
      // Skips lines that are wholly a comment. A literal in a comment that follows code on the
      // same line is still collected.
      if (line.trimmed().startsWith(QStringLiteral("//"))) continue;
      for (auto m = literal.globalMatch(line); m.hasNext();) {
        QString text = m.next().captured(1);
        // In the source a line break is the two characters \n; it is turned into the real one so
        // that the text equals what the program passes to Translated at run time. Escapes other
        // than \n and \r stay as written.
        text.replace(QStringLiteral("\\n"), QStringLiteral("\n"))
            .replace(QStringLiteral("\\r"), QStringLiteral("\r"));
        if (HasJapanese(text)) literals.emplace_back(path.mid(path.indexOf("/src/") + 1), text);
      }
    }
  }
  return literals;
}

// Texts that stay Japanese in either interface: what is spoken or written into the user's
// files (announcements, pass logs and their names, the names given to new landmarks), the
// font's name and the palette of words for spoken texts.
bool StaysJapanese(const QString& file, const QString& text) {
  // These two files are exempt as a whole, so a new Japanese text in them needs no English and is
  // not reported.
  if (file == "src/alarms/LandmarkAlarms.cpp" || file == "src/data/PassLog.cpp") return true;
  static const QStringList kept{
      "設定時刻から", "経過しました", "残り",        "です",
      "時間",         "コピー～",     "MS ゴシック", "です。 交差点 信号 右 左 前 後",
      "測点"};
  // Compares whole texts, not parts: "残り" is exempt, while a longer literal that merely contains
  // it still needs its English.
  return kept.contains(text);
}

TEST_F(InterfaceLanguageTest, EveryJapaneseTextOfTheProgramHasItsEnglish) {
  std::vector<QString> forms;
  // The forms are whole sentences with %1, %2 and %3 where values go. They are decoded once here
  // because every piece without its own translation is searched for in them.
  for (const char* form : ComposedTextForms()) forms.push_back(QString::fromUtf8(form));
  const auto literals = JapaneseLiterals();
  ASSERT_GT(literals.size(), 250u);  // the scan found the sources
  for (const auto& [file, text] : literals) {
    if (StaysJapanese(file, text)) continue;
    // A whole text is translated; a piece of a composed one is part of a composed form.
    for (const QString& piece : text.split(u'\n', Qt::SkipEmptyParts)) {
      // Translated gives back a text it has no English for, so remaining Japanese means that the
      // piece has no translation of its own and must belong to a composed form.
      if (!HasJapanese(Translated(piece.toStdU16String()))) continue;
      // Literals that are joined to a value often begin or end with a space, as " を開けません。" would
      // after a path. Trimming keeps that outer space from spoiling the search.
      const QString bare = piece.trimmed();
      // Being contained in some form is enough here; that the form itself has an English text is
      // checked by EveryComposedFormHasItsEnglish. The two tests hold only together.
      const bool inForm = std::any_of(forms.begin(), forms.end(),
                                      [&bare](const QString& form) { return form.contains(bare); });
      // An EXPECT and not an ASSERT, so one run lists all the texts that lack English instead of
      // stopping at the first.
      EXPECT_TRUE(inForm) << file.toStdString() << ": \"" << piece.toStdString()
                          << "\" has no English";
    }
  }
}

TEST_F(InterfaceLanguageTest, EveryComposedFormHasItsEnglish) {
  for (const char* form : ComposedTextForms()) {
    const QString source = QString::fromUtf8(form);
    // Qt returns the source text itself when it finds no translation in the context, which is why
    // an unchanged Japanese form below counts as a missing one.
    const QString english = QCoreApplication::translate("pKurevo", form);
    // A form without Japanese, made of placeholders and signs, may rightly read the same in both
    // languages.
    if (HasJapanese(source)) {
      EXPECT_NE(english, source) << form;
    }
    EXPECT_FALSE(HasJapanese(english)) << form;
    // Every part of the Japanese shows in the English.
    for (int i = 1; i <= 3; ++i) {
      // Compares the presence of %1 to %3, not their order, so the English sentence is free to
      // place the values differently. A marker missing on one side would lose a value or show a
      // bare %2 to the user.
      const QString marker = QStringLiteral("%") + QString::number(i);
      EXPECT_EQ(source.contains(marker), english.contains(marker)) << form << " " << i;
    }
  }
}

std::u16string RulerLines(std::vector<double> legs) {
  RulerSummary summary;
  // The total is added up before the legs are moved into the summary. Legs of 400 and 850 give
  // 1250 metres, shown as "Total 1.250km (2 legs)".
  for (double leg : legs) summary.totalMetres += leg;
  summary.legMetres = std::move(legs);
  summary.lastBearingDeg = 90.0;
  summary.backToStartMetres = 1100.0;
  std::u16string text;
  // A line of n legs has n + 1 points. The count is read from the summary, since legs has been
  // moved from by now.
  for (const std::u16string& line : RulerSummaryLines(summary, summary.legMetres.size() + 1)) {
    // The break goes before each further line, so the joined text ends without one and can be
    // compared with the expected English as it stands.
    text += (text.empty() ? u"" : u"\n") + line;
  }
  return text;
}

std::u16string Refusal(CoordinateFormat format, std::u16string typed) {
  // Takes just the message of the parse result. The cases pass positions that are refused, so that
  // the parser's real wording is tested and not a copy of it.
  return ParsePosition(format, typed, 0, false).message;
}

struct ComposedCase {
  const char* name;
  // An owned string, since several cases compose it by calling the program's own functions, whose
  // results are temporaries.
  std::u16string japanese;
  const char* english;
};

// Uses WithParamInterface because the fixture already derives from ::testing::Test; TestWithParam
// would bring in that base a second time.
class ComposedTexts : public InterfaceLanguageTest,
                      public ::testing::WithParamInterface<ComposedCase> {};

TEST_P(ComposedTexts, ReadInEnglishWithTheirPartsTranslated) {
  // Both sides are compared as UTF-8, which keeps a failure's output readable and lets the
  // expected text hold signs such as ° and the user's Japanese names.
  EXPECT_EQ(Translated(GetParam().japanese).toStdString(), GetParam().english);
}

// GoogleTest evaluates these values while it registers the tests, before any SetUp, so the
// messages are composed with no English installed. Known parts are translated and the user's are
// kept: "無題 - Kurevo" becomes "Untitled - Kurevo", but "公園入口の編集" becomes "Edit 公園入口". Positions
// are in seconds of arc: 128400 / 3600 is 35°40' and 502200 / 3600 is 139°30'.
INSTANTIATE_TEST_SUITE_P(
    Cases, ComposedTexts,
    ::testing::Values(
        ComposedCase{"OpenFailure", u"ファイル /tmp/歩く.mmm を開けません。\nファイルがありません",
                     "Cannot open the file /tmp/歩く.mmm.\nno such file"},
        ComposedCase{"WriteFailure", WriteFailures::FailureMessage("/tmp/a.mmm", ENOSPC),
                     "Cannot write to the file /tmp/a.mmm.\nno space left on the disk.\n"
                     "Writing is retried until it succeeds."},
        ComposedCase{"ErrorNumber", FileErrorReason(9999), "error number 9999"},
        ComposedCase{"SaveUntitled", u"無題 への変更を保存しますか?", "Save changes to Untitled?"},
        ComposedCase{"Clock", u"2027年01月03日 09時05分07秒", "2027-01-03 09:05:07"},
        ComposedCase{"Motion", u"高度   12.500M  速度：  4.000km/h  方向: 90.000",
                     "Alt   12.500 m  Speed   4.000 km/h  Course  90.000"},
        ComposedCase{"Zoom", u"200% 拡大中", "Zoomed In 200%"},
        ComposedCase{"EditLandmark", u"公園入口の編集", "Edit 公園入口"},
        ComposedCase{"Title", u"無題 - Kurevo", "Untitled - Kurevo"},
        // A form's literal texts also inside its parts, and a part that is one letter.
        ComposedCase{"RangeWithSignsInItsParts", u"範囲-1-2/3/4", "Range -1-2/3/4"},
        ComposedCase{"OpenOneLetter", u"Aを開く", "Open A"},
        ComposedCase{"NotTheWholeForm", u"を開く", "を開く"},
        ComposedCase{"UsersName", u"公園入口", "公園入口"},
        ComposedCase{"UsersPath", u"/home/user/地図/map.bmp", "/home/user/地図/map.bmp"},
        ComposedCase{"LongTrack",
                     u"軌跡が 4500 点あります。.mmm には最後の 3000 点だけ保存できます。GPX "
                     u"で保存しますか？",
                     "The track has 4500 points; a .mmm file keeps only the last 3000.\nSave it "
                     "as GPX instead?"},
        ComposedCase{"GpxPartlyRead", GpxDroppedMessage(3, 2),
                     "Parts of the GPX file could not be read and were left out.\n"
                     "Points without a readable position: 3\nUnreadable altitudes and times: 2"},
        ComposedCase{"BadNumber", Refusal(CoordinateFormat::Dms, u"35 40 x 139 45 0"),
                     "Not a valid number: x"},
        ComposedCase{"WrongBand", Refusal(CoordinateFormat::Utm, u"54C 386865 3947698"),
                     "The northing does not lie in latitude band C."},
        ComposedCase{"RulerOneLeg", RulerLines({400.0}),
                     "Total 400m (1 leg)\nLeg 400m  Bearing 90.0°\nBack to start 1.100km"},
        ComposedCase{"RulerLegs", RulerLines({400.0, 850.0}),
                     "Total 1.250km (2 legs)\nLeg 850m  Bearing 90.0°\nBack to start 1.100km"},
        ComposedCase{"DmsField",
                     FormatPosition(CoordinateFormat::Dms, 128400.0, 502200.0, 0, false, false),
                     "35°40'0.000\" 139°30'0.000\""},
        ComposedCase{"JprStatus",
                     FormatPositionLines(CoordinateFormat::Jpr, 128400.0, 502200.0, 9).first,
                     "JGD2011 Zone IX  X    -36930.4m"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InterfaceLanguageTest, TheCoresDrawnTextsAndTheirSecondMeaningsReadInEnglish) {
  EXPECT_EQ(UiText(u"開始していません"), u"Not started");
  EXPECT_EQ(UiText(u"終了"), u"Exit");
  // One Japanese word can need two English ones. The second argument picks the meaning, and
  // without it the call must keep giving the ordinary one, Exit.
  EXPECT_EQ(UiText(u"終了", "mark"), u"End");
  EXPECT_EQ(Translated(u"表示"), "View");
  EXPECT_EQ(Translated(u"表示", "shown"), "Shown");
}

// Not a fixture test, because InterfaceLanguageTest would install English; it therefore installs
// and removes the language itself.
TEST(JapaneseInterface, LeavesEveryTextAsItIsWritten) {
  TestApplication();
  ASSERT_TRUE(InstallInterfaceLanguage(*QCoreApplication::instance(), InterfaceLanguage::Japanese));
  // Takes in the literals that StaysJapanese exempts as well, since in this interface no literal
  // of the program may change.
  for (const auto& [file, text] : JapaneseLiterals()) {
    EXPECT_EQ(Translated(text.toStdU16String()), text) << file.toStdString();
  }
  EXPECT_EQ(UiText(u"開始していません"), u"開始していません");
  EXPECT_EQ(Translated(WriteFailures::FailureMessage("/tmp/a.mmm", ENOSPC)),
            Q(WriteFailures::FailureMessage("/tmp/a.mmm", ENOSPC)));
  // Reached even when a comparison fails, as the EXPECTs above do not leave the test. Without it
  // the tests that follow would run with this language still installed.
  RemoveInterfaceLanguage();
}

// Every item of the menu and its sub-menus after their update handlers ran, as a user opens
// them.
void CollectMenuTexts(QMenu& menu, QStringList& texts) {
  // Must come before actions() is read, since a handler may change the items or their texts.
  // Emitting the signal runs the directly connected handlers without showing the menu.
  emit menu.aboutToShow();
  texts << menu.title();
  for (QAction* action : menu.actions()) {
    if (action->isSeparator()) continue;
    // A sub-menu gives its text through title() in the recursive call, so its action's text is not
    // added a second time.
    if (action->menu()) {
      CollectMenuTexts(*action->menu(), texts);
    } else if (action->isVisible()) {
      texts << action->text();
    }
  }
}

TEST_F(InterfaceLanguageTest, TheWindowsMenusReadInEnglish) {
  // Started after SetUp has installed English, so the window's texts are made under that language.
  AppFixture fixture;
  CMyKurevoApp& app = fixture.Start();
  QStringList texts;
  for (QAction* top : app.frame().menuBar()->actions()) {
    if (top->menu()) CollectMenuTexts(*top->menu(), texts);
  }
  // Keeps the loop over the texts from passing on an empty or nearly empty list; "Load Map" then
  // proves that a real English item was read.
  ASSERT_GT(texts.size(), 50);
  EXPECT_TRUE(texts.contains("Load Map"));
  for (const QString& text : texts) EXPECT_FALSE(HasJapanese(text)) << text.toStdString();
  EXPECT_FALSE(HasJapanese(app.frame().windowTitle())) << app.frame().windowTitle().toStdString();
}

// Stands in for the sound output the dialog's model asks for, so no sound is played during the
// test.
class SilentPlayer final : public SoundPlayer {
 public:
  void Play(std::u16string_view) override {}
};

TEST_F(InterfaceLanguageTest, TheSettingsDialogReadsInEnglishAndFits) {
  MemorySettingsStore settings;
  SilentPlayer player;
  // The folders do not exist, so the dialog must come up without finding anything in them. The
  // model uses settings and player, which are declared earlier and so outlive it.
  GeneralSettingsDialog model{settings, player, DeviceFolders{"/nonexistent", "/nonexistent"}};
  model.Open();
  GeneralSettingsDialogWidget widget(model);
  // Lays the dialog out without showing it; before that the widths compared at the end would mean
  // nothing.
  widget.adjustSize();
  QStringList texts{widget.windowTitle()};
  for (auto* w : widget.findChildren<QAbstractButton*>()) texts << w->text();
  for (auto* w : widget.findChildren<QLabel*>()) texts << w->text();
  for (auto* w : widget.findChildren<QGroupBox*>()) texts << w->title();
  // Reads each entry of a box and not just the current one, since a Japanese entry could hide in
  // the closed list.
  for (auto* w : widget.findChildren<QComboBox*>()) {
    for (int i = 0; i < w->count(); ++i) texts << w->itemText(i);
  }
  EXPECT_TRUE(texts.contains("Language"));
  for (const QString& text : texts) {
    EXPECT_FALSE(HasJapanese(text)) << text.toStdString();
  }
  // No check box is cut: each is as wide as its text needs.
  for (auto* box : widget.findChildren<QCheckBox*>()) {
    EXPECT_GE(box->width(), box->sizeHint().width()) << box->text().toStdString();
  }
}

TEST_F(InterfaceLanguageTest, QtsOwnDialogsReadInEnglish) {
  QMessageBox box(QMessageBox::Question, "pKurevo", "?", QMessageBox::Yes | QMessageBox::Cancel);
  // Tests for a part of the text because a button's label may also carry the & of its shortcut.
  EXPECT_TRUE(box.button(QMessageBox::Cancel)->text().contains("Cancel"));
  QFileDialog chooser;
  // Makes Qt build the dialog from its own widgets. A dialog of the platform would have no
  // QDialogButtonBox to find below.
  chooser.setOption(QFileDialog::DontUseNativeDialog);
  auto* buttons = chooser.findChild<QDialogButtonBox*>();
  ASSERT_NE(buttons, nullptr);
  EXPECT_FALSE(HasJapanese(buttons->button(QDialogButtonBox::Cancel)->text()));
}

}  // namespace

namespace {

class LibraryReasons : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApplication();
    ASSERT_TRUE(
        InstallInterfaceLanguage(*QCoreApplication::instance(), InterfaceLanguage::Japanese));
  }
  void TearDown() override { RemoveInterfaceLanguage(); }
  // A new folder for each test, so missing.gpx is sure not to exist and bad.gpx leaves nothing
  // behind for the next one.
  TempDir temp;
};

TEST_F(LibraryReasons, ReadInJapaneseInTheJapaneseInterface) {
  std::string error;
  EXPECT_FALSE(ReadWholeFile(temp.File("missing.gpx"), 1024, &error));
  // A Japanese message whose second line is the file reader's English reason, as a failed read
  // presents it to the user.
  const std::u16string message = u"ファイル x.gpx を読み込めません。\n" + Utf16FromUtf8(error);
  // The reason must change within the message while the Japanese first line stays. The word order
  // turns too: "cannot open PATH: ..." becomes "PATH を開けません: ...".
  EXPECT_EQ(Translated(message).toStdString(),
            "ファイル x.gpx を読み込めません。\n" + temp.File("missing.gpx") +
                " を開けません: そのようなファイルやフォルダーはありません");

  // The elements are never closed, so the file can be opened and read but not parsed, which gives
  // another kind of reason than the missing file.
  WriteFileText(temp.File("bad.gpx"), "<gpx><trk>");
  EXPECT_FALSE(ReadGpxTrack(temp.File("bad.gpx"), &error));
  EXPECT_FALSE(HasJapanese(Q(Utf16FromUtf8(error))));  // the reader's own English
  const QString reason = Translated(Utf16FromUtf8(error));
  // Compares just the beginning, because details of the parse may follow. The check for "damaged"
  // then makes sure that no English of the reader is left in that tail.
  EXPECT_TRUE(reason.startsWith(
      QString::fromStdString(temp.File("bad.gpx") + ": GPXファイルではありません")))
      << reason.toStdString();
  EXPECT_FALSE(reason.contains("damaged")) << reason.toStdString();
}

TEST_F(LibraryReasons, StayEnglishInTheEnglishInterface) {
  // Installed over the Japanese that SetUp put in place, with no removal between, so this also
  // relies on the later language replacing the earlier one.
  ASSERT_TRUE(InstallInterfaceLanguage(*QCoreApplication::instance(), InterfaceLanguage::English));
  EXPECT_EQ(Translated(u"cannot open /x: No such file or directory"),
            "cannot open /x: No such file or directory");
}

TEST_F(LibraryReasons, EveryFormHasItsJapanese) {
  for (const char* form : LibraryTextForms()) {
    const QString japanese = QCoreApplication::translate("pKurevo", form);
    // This form has no words, only two values and a colon, so there is nothing in it to turn into
    // Japanese.
    if (QString::fromUtf8(form) != "%1: %2") {
      EXPECT_TRUE(HasJapanese(japanese)) << form;
    }
  }
}

}  // namespace

namespace {

// Answers Ok to any message box at once, so a dialog model that asks something cannot hold up the
// test.
class AnsweringUi final : public HeadlessUi {
 public:
  MessageResult MessageBox(const std::u16string&, const std::u16string&, MessageButtons,
                           MessageIcon) override {
    return MessageResult::Ok;
  }
};

// The texts a user reads in the dialog: its title, labels, buttons, group titles, list and
// list-box items (typed fields are the user's).
QStringList ShownTexts(QWidget& dialog) {
  QStringList texts{dialog.windowTitle()};
  for (auto* w : dialog.findChildren<QAbstractButton*>()) texts << w->text();
  for (auto* w : dialog.findChildren<QLabel*>()) texts << w->text();
  for (auto* w : dialog.findChildren<QGroupBox*>()) texts << w->title();
  for (auto* w : dialog.findChildren<QComboBox*>()) {
    for (int i = 0; i < w->count(); ++i) texts << w->itemText(i);
  }
  for (auto* w : dialog.findChildren<QListWidget*>()) {
    for (int i = 0; i < w->count(); ++i) texts << w->item(i)->text();
  }
  for (auto* w : dialog.findChildren<QTableWidget*>()) {
    for (int i = 0; i < w->columnCount(); ++i) {
      // A header item is null until one has been set, hence the test before its text is read. The
      // cells themselves are not collected.
      if (auto* item = w->horizontalHeaderItem(i)) texts << item->text();
    }
    for (int i = 0; i < w->rowCount(); ++i) {
      if (auto* item = w->verticalHeaderItem(i)) texts << item->text();
    }
  }
  return texts;
}

void ExpectEnglish(QWidget& dialog, const char* name) {
  // Gives the dialog the size its layout asks for, on which both the width check and the picture
  // rely.
  dialog.adjustSize();
  for (const QString& text : ShownTexts(dialog)) {
    EXPECT_FALSE(HasJapanese(text)) << name << ": " << text.toStdString();
  }
  // Nothing is cut: the dialog is as large as its layout asks.
  EXPECT_GE(dialog.width(), dialog.minimumSizeHint().width()) << name;
  GrabForReview(dialog, (std::string("english_") + name).c_str());
}

// A position in degrees and minutes shows with the English signs and reads back as typed
// over.
TEST_F(InterfaceLanguageTest, APositionFieldShowsTheEnglishSignsAndReadsThemBack) {
  ReferencePointDialog model;
  // Seconds of arc: 128400 is 35°40' and 503100 is 139°45'. The whole minutes make the shown text
  // begin with "35°40.0".
  model.latitude = 128400.0;
  model.longitude = 503100.0;
  model.coordinateFormat = 2;
  model.Open();
  ReferencePointDialogWidget widget(model);
  using D = ReferencePointDialog;
  auto* edit = widget.findChild<QLineEdit*>(QStringLiteral("edit%1").arg(D::kCoordinateEdit));
  ASSERT_NE(edit, nullptr);
  const QString shown = edit->text();
  EXPECT_TRUE(shown.startsWith(QString::fromUtf8("35°40.0")) && !HasJapanese(shown))
      << shown.toStdString();
  // Changes a copy of the shown text, so 40.0 minutes become 40.5. Half a minute is 30 seconds,
  // which the seconds field must show after the button; the longitude's 45 minutes do not match
  // and stay.
  edit->setText(QString(shown).replace(QString::fromUtf8("°40.0"), QString::fromUtf8("°40.5")));
  widget.findChild<QPushButton*>("fromCoordinate")->click();
  auto* seconds = widget.findChild<QLineEdit*>(QStringLiteral("edit%1").arg(D::kWgsLatSec));
  ASSERT_NE(seconds, nullptr);
  EXPECT_EQ(seconds->text(), QString("30"));
  EXPECT_EQ(edit->text().left(9), QString::fromUtf8("35°40.500"));
}

TEST_F(InterfaceLanguageTest, EveryDialogReadsInEnglish) {
  AnsweringUi ui;
  MemorySettingsStore settings;
  TempDir temp;
  // The file and the folder below give the browser something to list, so its rows are checked as
  // well as its labels.
  WriteFileText(temp.File("walk.txt"), "");
  ::mkdir(temp.File("maps").c_str(), 0755);

  TrackRangeDialog range(1, 10, 20);
  TrackRangeDialogWidget rangeWidget(range);
  ExpectEnglish(rangeWidget, "track range");

  ReferencePointDialog point;
  ReferencePointDialogWidget pointWidget(point);
  ExpectEnglish(pointWidget, "reference point");
  ReferencePointDialog fitted;
  // Points with their residuals make the dialog show texts that the plain one above has no reason
  // to show.
  fitted.fittedPoints = {{0, 0, 1.5}, {900, 700, 0.4}, {900, 0, 12.0}};
  ReferencePointDialogWidget fittedWidget(fitted);
  ExpectEnglish(fittedWidget, "reference point with residuals");

  DetailSettingsDialog detail(ui);
  detail.Open();
  DetailSettingsDialogWidget detailWidget(detail);
  ExpectEnglish(detailWidget, "detail settings");

  FileBrowserDialog browser(ui);
  browser.folder = Utf16FromUtf8(temp.path());
  // Set before Open, as the labels depend on it: the confirm button reads differently for saving
  // than for opening.
  browser.saveMode = true;
  browser.Open();
  FileBrowserDialogWidget browserWidget(browser);
  ExpectEnglish(browserWidget, "file browser");

  // Must be declared before the dialogs that get it as parent. They are then destroyed first and
  // leave its list of children; in the other order it would delete objects that live on the stack.
  QWidget owner;
  AboutBox about(settings, [](int) {});
  AboutBoxWidget aboutWidget(about, &owner);
  ExpectEnglish(aboutWidget, "about");
  ReplayChoiceDialog replayChoice(ReceiverChoice{}, &owner);
  ExpectEnglish(replayChoice, "replay choice");

  VoiceRecorderDialog recorder(temp.File("voice.wav"));
  ExpectEnglish(recorder, "recorder");

  // Forty points ten seconds apart, going north by half a second of arc and climbing one metre
  // each time: the last is 390 seconds after the first and at 139 metres.
  std::vector<TrackPoint> points(40);
  for (size_t i = 0; i < points.size(); ++i) {
    points[i].time = 1715475600 + static_cast<CalendarTime>(10 * i);
    points[i].latitude = 126000.0 + 0.5 * static_cast<double>(i);
    points[i].longitude = 500400.0;
    points[i].altitude = 100.0 + static_cast<double>(i);
  }
  const std::vector<size_t> starts{20};
  FakeClock clock{0, 32400};
  TrackInfoDialog info(points, starts, settings, clock);
  TrackInfoDialogWidget infoWidget(info);
  ExpectEnglish(infoWidget, "track information");

  // Declared before the panel for the same reason as owner above, and given a size first so that
  // the panel has a window to fit into.
  QWidget window;
  window.resize(480, 640);
  FirstStartPanel welcome(&window);
  ExpectEnglish(welcome, "first start");
}

}  // namespace
