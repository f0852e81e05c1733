/*
 * Pins down the text form in which landmarks are exported and imported: a count line, then nine
 * lines per landmark from NAM to OPT, in CP932. Most tests fill a slot table, encode it with
 * EncodeLandmarkExchange into an in-memory TextFile, and pass the written bytes to ImportLandmarks
 * through a second TextFile. The import adds landmarks behind the first count entries and raises
 * count, so both are input as well as output. ScriptedUi stands in for the user: its answers are
 * queued before the import, and the messages it was shown are checked afterwards. Only the
 * empty-table test and the last test go through file paths.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/Cp932.h"
#include "base/Text.h"
#include "data/LandmarkExchange.h"
#include "support/FakeClock.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

namespace {

// Gives the written fields recognisable values and leaves the rest, such as text, passCount and
// spare, at the defaults of Landmark. Tests overwrite what they care about afterwards.
Landmark Make(const std::u16string& name, double latitude, double longitude) {
  Landmark l;
  l.name = name;
  l.latitude = latitude;
  l.longitude = longitude;
  l.range = 30.0;
  l.visible = 1;
  l.rearmMinutes = 10;
  l.displayBits = landmark_display::kDefault;
  l.lastPass = LocalTime(2005, 3, 1, 8, 5, 9);
  return l;
}

std::string Cp932(const std::u16string& text) { return Cp932FromUtf16(text); }

// Encodes the text to CP932 first, because the import reads bytes as they would stand in a file.
// Landmarks already in slots must be covered by count, or the import does not see them as
// existing.
ImportResult ImportText(const std::u16string& text, int32_t& count, LandmarkSlots& slots,
                        ScriptedUi& ui) {
  TextFile file(Cp932(text));
  return ImportLandmarks(file, count, slots, ui);
}

// Returns an empty string when no message was shown, so back() is never called on an empty list.
std::u16string LastMessage(const ScriptedUi& ui) {
  return ui.shown.empty() ? u"" : ui.shown.back().text;
}

TEST(LandmarkExchange, EmptyTableIsTheLineZero) {
  TempDir dir;
  LandmarkSlots slots;
  ScriptedUi ui;
  ASSERT_TRUE(ExportLandmarks(dir.File("a.mm5"), 0, slots, ui));
  EXPECT_EQ(ReadFileText(dir.File("a.mm5")), "0\r\n");
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].text, u"書き出しました");
  EXPECT_EQ(ui.shown[0].buttons, MessageButtons::Ok);
}

// Fixes the exact bytes, including line order and number widths. OPT holds visible, logMode, type,
// rearmMinutes, displayBits and reserved in that order, each padded to three digits.
TEST(LandmarkExchange, OneLandmarkByteForByte) {
  LandmarkSlots slots;
  Landmark& l = slots[0];
  l = Make(u"自宅", 128400.0, 503700.123456789);
  // Line breaks cannot stand inside a one-line field, so the carriage return is written as "^" and
  // the line feed as "|".
  l.text = u"右です\r\n注意";
  l.announced = 1;
  l.passCount = 12;
  l.logMode = 2;
  l.type = 7;
  l.reserved = 9;
  // Rounds to zero at six decimals but keeps its sign, hence "-0.000000" in the expected text.
  l.range = -0.0000004;
  l.spare = u"書かれない";
  std::u16string expected =
      u"1\r\n"
      u"NAM=自宅\r\n"
      u"LAT=128400.000000\r\n"
      u"LON=503700.123457\r\n"
      u"PAS=1\r\n"
      u"TIM=2005/03/01 08:05:09\r\n"
      u"LOU=右です^|注意\r\n"
      u"RAN=-0.000000\r\n"
      u"COU=12\r\n"
      u"OPT=001,002,007,010,003,009\r\n";
  EXPECT_EQ(EncodeLandmarkExchange(1, slots).written(), Cp932(expected));
}

// Names and texts go out as "%s": a NUL held in one ends its line.
TEST(LandmarkExchange, NulEndsANameOrText) {
  LandmarkSlots slots;
  // The explicit length 3 is needed: built from the bare literal, the string would already stop at
  // the NUL and the test would prove nothing.
  slots[0] = Make(std::u16string(u"自\0宅", 3), 1.0, 2.0);
  slots[0].text = std::u16string(u"右\0左", 3);
  std::string written = EncodeLandmarkExchange(1, slots).written();
  EXPECT_NE(written.find(Cp932(u"\r\nNAM=自\r\nLAT=")), std::string::npos);
  EXPECT_NE(written.find(Cp932(u"\r\nLOU=右\r\nRAN=")), std::string::npos);
  EXPECT_EQ(written.find('\0'), std::string::npos);
}

TEST(LandmarkExchange, RoundTripKeepsEveryFieldButSpare) {
  LandmarkSlots slots;
  for (int i = 0; i < 5; ++i) {
    Landmark& l = slots[static_cast<size_t>(i)];
    // The fractions here and in range fit into six decimals and are exact in binary, so the
    // comparison can demand equality. Positions lie 10 apart per axis, which keeps the duplicate
    // question from appearing; no answers are queued for it.
    l = Make(u"目印" + std::u16string(1, static_cast<char16_t>(u'0' + i)), 128400.25 + i * 10,
             -503700.5 - i * 10);
    l.text = i == 0 ? u"右です\r\n注意" : u"";
    l.announced = i;
    // The narrow fields start at or near the top of their types, so a reader that took them as
    // signed or too small would change them.
    l.passCount = static_cast<uint16_t>(65535 - i);
    l.logMode = static_cast<uint8_t>(i);
    l.type = static_cast<uint8_t>(8 - i);
    l.rearmMinutes = static_cast<uint8_t>(255 - i);
    l.displayBits = static_cast<uint8_t>(31 - i);
    l.reserved = static_cast<uint8_t>(200 + i);
    l.lastPass = LocalTime(2024, 12, 31, 23, 59, 50 + i);
    l.range = 0.125 * i;
    l.spare = u"予備";
  }
  TextFile file = EncodeLandmarkExchange(5, slots);
  TextFile read(file.written());
  LandmarkSlots imported;
  int32_t count = 0;
  ScriptedUi ui;
  ImportResult result = ImportLandmarks(read, count, imported, ui);
  EXPECT_EQ(result.end, ImportEnd::Finished);
  EXPECT_EQ(result.added, 5);
  ASSERT_EQ(count, 5);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    Landmark expected = slots[static_cast<size_t>(i)];
    // The file has no place for spare, so it comes back empty and must be cleared before comparing
    // whole landmarks.
    expected.spare.clear();
    EXPECT_EQ(imported[static_cast<size_t>(i)], expected);
  }
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].text, u"5件追加しました");
}

// A "|" that was already in the text is written unchanged, and reading cannot tell it from an
// encoded line feed. Such a text therefore does not survive the round trip: "駅|" comes back as "駅"
// and a line feed.
TEST(LandmarkExchange, FileReferenceComesBackAsALineFeed) {
  LandmarkSlots slots;
  slots[0] = Make(u"駅", 1.0, 2.0);
  slots[0].text = u"駅|\\My Documents\\x.wav";
  TextFile file = EncodeLandmarkExchange(1, slots);
  EXPECT_NE(file.written().find(Cp932(u"LOU=駅|\\My Documents\\x.wav\r\n")), std::string::npos);
  TextFile read(file.written());
  LandmarkSlots imported;
  int32_t count = 0;
  ScriptedUi ui;
  ImportLandmarks(read, count, imported, ui);
  EXPECT_EQ(imported[0].text, u"駅\n\\My Documents\\x.wav");
}

TEST(LandmarkExchange, ReadingFields) {
  // Lines are taken by position and may end in a bare line feed. Numbers are read as far as they
  // make sense: "  +12.5e1xyz" gives 12.5 times 10, so 125, "abc" gives 0, and "7x0" gives 7.
  std::u16string file =
      u"2\n"
      u"NAM=東\n"
      u"LAT=  +12.5e1xyz\n"
      u"LON=-7\n"
      u"PAS=99999999999\n"
      u"TIM=2005/03/01 08:05:09\n"
      u"LOU=a^b|c\n"
      u"RAN=abc\n"
      u"COU=65537\n"
      u"OPT=300,-01,7x0,001,002,256\n"
      u"\n"  // an empty NAM line is a landmark with an empty name
      u"XXXX\n"
      u"\n"
      u"P\n"
      u"TIM=1999/1x/ 5 7:8:9\n";
  int32_t count = 0;
  LandmarkSlots slots;
  ScriptedUi ui;
  ImportResult result = ImportText(file, count, slots, ui);
  ASSERT_EQ(result.added, 2);
  const Landmark& a = slots[0];
  EXPECT_EQ(a.name, u"東");
  EXPECT_EQ(a.latitude, 125.0);
  EXPECT_EQ(a.longitude, -7.0);
  // Too large a value is held at the limit here, whereas the narrower fields below wrap.
  EXPECT_EQ(a.announced, INT32_MAX);
  EXPECT_EQ(a.lastPass, LocalTime(2005, 3, 1, 8, 5, 9));
  EXPECT_EQ(a.text, u"a\rb\nc");
  EXPECT_EQ(a.range, 0.0);
  // 65537 is 65536 + 1, and the low 16 bits leave 1.
  EXPECT_EQ(a.passCount, 1);
  EXPECT_EQ(a.visible, 44);  // 300 keeps its low 8 bits
  // "-01" is read as -1, whose low 8 bits are 255; likewise 256 leaves 0 in reserved.
  EXPECT_EQ(a.logMode, 255);
  EXPECT_EQ(a.type, 7);
  EXPECT_EQ(a.rearmMinutes, 1);
  EXPECT_EQ(a.displayBits, 2);
  EXPECT_EQ(a.reserved, 0);
  const Landmark& b = slots[1];
  EXPECT_EQ(b.name, u"");
  EXPECT_EQ(b.latitude, 0.0);
  EXPECT_EQ(b.announced, 0);  // "P": shorter than its prefix
  // By columns: month "1x" is 1, day " 5" is 5, hour 7; position 18 holds ":" and 21 is
  // past the end, so minute and second are 0.
  EXPECT_EQ(b.lastPass, LocalTime(1999, 1, 5, 7, 0, 0));
  EXPECT_EQ(b.text, u"");  // the file ends: missing lines are empty
}

// A date that cannot be converted does not reject the record: the landmark is still added, with
// kUnconvertibleTime as its last pass. The first two strings have no separators at all, the last
// two are well-formed dates outside the accepted years.
TEST(LandmarkExchange, TimesOutsideTheCalendarGiveTheFailureValue) {
  for (std::u16string tim : {u"TIM=-9999999999999999", u"TIM=99999999999999999",
                             u"TIM=1900/01/01 00:00:00", u"TIM=2200/01/01 00:00:00"}) {
    SCOPED_TRACE(ToUtf8(tim));
    int32_t count = 0;
    LandmarkSlots slots;
    ScriptedUi ui;
    ImportText(u"1\nNAM=a\nLAT=1\nLON=1\nPAS=0\n" + tim + u"\n", count, slots, ui);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(slots[0].lastPass, kUnconvertibleTime);
  }
}

TEST(LandmarkExchange, PassTimesPast2038WriteAndReadAsTheirDates) {
  // Local times (TZ is Asia/Tokyo): the signed count ends at 2038/01/19 12:14:07 here.
  struct Case {
    const char16_t* tim;
    CalendarTime lastPass;
  };
  // The last second a signed 32-bit count can hold, the second after it, and a date far beyond, so
  // that a narrowing on either the writing or the reading side shows up.
  const Case cases[] = {
      {u"TIM=2038/01/19 12:14:07", LocalTime(2038, 1, 19, 12, 14, 7)},
      {u"TIM=2038/01/19 12:14:08", LocalTime(2038, 1, 19, 12, 14, 8)},
      {u"TIM=2100/02/28 23:59:59", LocalTime(2100, 2, 28, 23, 59, 59)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.tim));
    LandmarkSlots slots;
    slots[0] = Make(u"a", 1.0, 1.0);
    slots[0].lastPass = c.lastPass;
    const std::string text = EncodeLandmarkExchange(1, slots).written();
    // The TIM line is plain ASCII, which has the same bytes in UTF-8 and CP932, so the UTF-8 form
    // can be searched for directly.
    EXPECT_NE(text.find(ToUtf8(c.tim) + "\r\n"), std::string::npos) << text;
    int32_t count = 0;
    LandmarkSlots back;
    ScriptedUi ui;
    TextFile file(text);
    ImportLandmarks(file, count, back, ui);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(back[0].lastPass, c.lastPass);
  }
}

// The count line is only an upper limit: a count of 5 with one record adds one. A record needs its
// NAM and LAT lines to be added; with NAM alone it is dropped. In each case the import still ends
// as Finished and shows the summary, even for 0.
TEST(LandmarkExchange, ShortFiles) {
  struct Case {
    const char* name;
    std::u16string text;
    int added;
  } cases[] = {
      {"empty file", u"", 0},
      {"no digits in the count", u"x\r\nNAM=a\r\nLAT=1\r\n", 0},
      {"negative count", u"-3\r\nNAM=a\r\nLAT=1\r\n", 0},
      {"count above the records", u"5\r\nNAM=a\r\nLAT=1\r\nLON=2\r\n", 1},
      {"ends after NAM", u"1\r\nNAM=a\r\n", 0},
      {"ends after LAT: still added", u"2\r\nNAM=a\r\nLAT=1\r\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t count = 0;
    LandmarkSlots slots;
    ScriptedUi ui;
    ImportResult result = ImportText(c.text, count, slots, ui);
    EXPECT_EQ(result.end, ImportEnd::Finished);
    EXPECT_EQ(result.added, c.added);
    EXPECT_EQ(count, c.added);
    EXPECT_EQ(LastMessage(ui), AddedMessage(c.added));
  }
}

// A file that runs out inside a record: the record so far is added, the next NAM is missing.
TEST(LandmarkExchange, RecordCutAfterLatitudeKeepsItsValues) {
  int32_t count = 0;
  LandmarkSlots slots;
  ScriptedUi ui;
  ImportText(u"3\r\nNAM=a\r\nLAT=1.5\r\nLON=2.5\r\nPAS=1", count, slots, ui);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(slots[0].longitude, 2.5);
  // The last line has no line end, and its value is read all the same.
  EXPECT_EQ(slots[0].announced, 1);
  EXPECT_EQ(slots[0].range, 0.0);
}

// Returns UTF-16 because ImportText encodes to CP932 again. Names must therefore exist in CP932,
// and positions are rounded to six decimals on the way.
std::u16string ExchangeOf(std::initializer_list<Landmark> landmarks) {
  LandmarkSlots slots;
  int32_t n = 0;
  for (const Landmark& l : landmarks) slots[static_cast<size_t>(n++)] = l;
  return Utf16FromCp932(EncodeLandmarkExchange(n, slots).written());
}

// The question comes only if both axes differ by less than 0.01, whatever the sign. One axis at
// 0.02 is enough to make it another position.
TEST(LandmarkExchange, DuplicateQuestion) {
  struct Case {
    const char* name;
    double dLatitude, dLongitude;
    bool asks;
  } cases[] = {
      {"0.005 in both axes", 0.005, -0.005, true},
      {"same position", 0.0, 0.0, true},
      {"0.02 in one axis", 0.02, 0.0, false},
      {"0.02 in the other axis", 0.0, -0.02, false},
      {"exactly 0.01 apart is another position", 0.01, 0.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t count = 1;
    LandmarkSlots slots;
    // With the existing landmark at zero, the difference is the file's number itself, so the case
    // at exactly 0.01 is not blurred by a subtraction.
    slots[0] = Make(u"自宅", 0.0, 0.0);
    ScriptedUi ui;
    ui.answers = {MessageResult::Yes};
    ImportText(ExchangeOf({Make(u"新", c.dLatitude, c.dLongitude)}), count, slots, ui);
    if (c.asks) {
      ASSERT_EQ(ui.shown.size(), 2u);
      // The existing landmark is named first, the one from the file in brackets.
      EXPECT_EQ(
          ui.shown[0].text,
          u"自宅 と同一経緯度の目印[新]がありました。\n無視(はい)\n追加(いいえ)\n停止(ｷｬﾝｾﾙ)");
      EXPECT_EQ(ui.shown[0].buttons, MessageButtons::YesNoCancel);
      EXPECT_EQ(count, 1);
      EXPECT_EQ(ui.shown[1].text, u"0件追加しました");
    } else {
      ASSERT_EQ(ui.shown.size(), 1u);
      EXPECT_EQ(count, 2);
      EXPECT_EQ(ui.shown[0].text, u"1件追加しました");
    }
  }
}

TEST(LandmarkExchange, AnswersToTheQuestion) {
  // Two existing landmarks share one position; the file brings two more there and one apart.
  auto table = [](int32_t& count, LandmarkSlots& slots) {
    slots[0] = Make(u"A", 100.0, 100.0);
    slots[1] = Make(u"B", 100.0, 100.0);
    count = 2;
  };
  std::u16string file =
      ExchangeOf({Make(u"C", 100.0, 100.0), Make(u"D", 500.0, 500.0), Make(u"E", 100.001, 100.0)});
  using R = MessageResult;
  // No only declines the current match; the landmark is added once no further match is left. In
  // the second case C gets No for A and No for B and is added, D matches nothing and is added, and
  // E gets No for A and Yes for B and is skipped: four questions, leaving ABCD.
  struct Case {
    const char* name;
    std::deque<R> answers;
    int questions;
    std::u16string names;  // of the table afterwards
    std::u16string last;   // the last message
  } cases[] = {
      {"yes skips at once", {R::Yes, R::Yes}, 2, u"ABD", u"1件追加しました"},
      {"no asks again", {R::No, R::No, R::No, R::Yes}, 4, u"ABCD", u"2件追加しました"},
      {"cancel stops without a summary",
       {R::No, R::Cancel},
       2,
       u"AB",
       u"B と同一経緯度の目印[C]がありました。\n無視(はい)\n追加(いいえ)\n停止(ｷｬﾝｾﾙ)"},
      {"cancel after additions keeps them",
       {R::No, R::No, R::Cancel},
       3,
       u"ABCD",
       u"A と同一経緯度の目印[E]がありました。\n無視(はい)\n追加(いいえ)\n停止(ｷｬﾝｾﾙ)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t count = 0;
    LandmarkSlots slots;
    table(count, slots);
    ScriptedUi ui;
    ui.answers = c.answers;
    ImportText(file, count, slots, ui);
    int questions = 0;
    // Counts by button set, so the closing summary is not taken for a question.
    for (const auto& shown : ui.shown) questions += shown.buttons == MessageButtons::YesNoCancel;
    EXPECT_EQ(questions, c.questions);
    std::u16string names;
    for (int32_t i = 0; i < count; ++i) names += slots[static_cast<size_t>(i)].name;
    EXPECT_EQ(names, c.names);
    // After Cancel no summary follows, so the last message is the question that was cancelled.
    EXPECT_EQ(LastMessage(ui), c.last);
  }
}

TEST(LandmarkExchange, OwnExportAsksOncePerLandmark) {
  LandmarkSlots slots;
  for (int i = 0; i < 10; ++i) slots[static_cast<size_t>(i)] = Make(u"x", i * 100.0, 0.0);
  int32_t count = 10;
  TextFile file(EncodeLandmarkExchange(count, slots).written());
  ScriptedUi ui;
  ui.answers = std::deque<MessageResult>(10, MessageResult::Yes);
  ImportResult result = ImportLandmarks(file, count, slots, ui);
  // Ten questions and the summary. Positions are 100 apart, so each landmark meets only its own
  // original, and Yes skips it at once.
  EXPECT_EQ(ui.shown.size(), 11u);
  EXPECT_EQ(result.added, 0);
  EXPECT_EQ(count, 10);
}

TEST(LandmarkExchange, TableLimitOf120) {
  LandmarkSlots slots;
  for (int i = 0; i < 118; ++i) slots[static_cast<size_t>(i)] = Make(u"x", i * 100.0, 0.0);
  int32_t count = 118;
  std::u16string file = ExchangeOf(
      {Make(u"a", -1.0, 0.0), Make(u"b", -2.0, 0.0), Make(u"c", -3.0, 0.0), Make(u"d", -4.0, 0.0)});
  ScriptedUi ui;
  ImportResult result = ImportText(file, count, slots, ui);
  // a and b take the slots 118 and 119, and c finds the table full. What was added stays, and the
  // limit message takes the place of the summary.
  EXPECT_EQ(result.end, ImportEnd::TableFull);
  EXPECT_EQ(result.added, 2);
  EXPECT_EQ(count, 120);
  EXPECT_EQ(slots[119].name, u"b");
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].text, u"120件以上を登録しようとしました");
}

TEST(LandmarkExchange, LongLinesAreCutToTheBuffer) {
  LandmarkSlots slots;
  // The cut counts UTF-16 units and not bytes: 493 of these two-byte characters remain, just as
  // many as of the one-byte letters in the text below.
  slots[0] = Make(std::u16string(600, u'長'), 0.0, 0.0);
  slots[0].text = std::u16string(496, u'a') + u"😀";  // the pair would straddle the cut
  TextFile file = EncodeLandmarkExchange(1, slots);
  TextFile read(file.written());
  std::u16string line;
  read.ReadLine(line);
  // The first read takes the count line, this one the NAM line.
  read.ReadLine(line);
  EXPECT_EQ(line, u"NAM=" + std::u16string(493, u'長'));
  // Passes LAT, LON, PAS and TIM and stops with LOU in line.
  for (int i = 0; i < 5; ++i) read.ReadLine(line);
  EXPECT_EQ(line, u"LOU=" + std::u16string(493, u'a'));
  // The rest of the record is where it belongs.
  read.ReadLine(line);
  EXPECT_EQ(line, u"RAN=30.000000");
}

// The content of a line ends at 497 units ("LOU=" and 493 more); a surrogate pair across that
// end goes as a whole, never half.
TEST(LandmarkExchange, LineCutKeepsSurrogatePairsWhole) {
  const std::u16string pair = u"😀";
  // Counting the 4 units of "LOU=", 492 letters fill 496, so a pair would need units 497 and 498
  // and is dropped, leaving the line one short. With 491 letters the pair ends exactly at 497 and
  // stays.
  struct Case {
    const char* name;
    std::u16string text;
    std::u16string expected;
  } cases[] = {
      {"pair across the end", std::u16string(492, u'a') + pair, std::u16string(492, u'a')},
      {"pair ending at the end", std::u16string(491, u'a') + pair,
       std::u16string(491, u'a') + pair},
      {"pair after the end", std::u16string(493, u'a') + pair, std::u16string(493, u'a')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LandmarkSlots slots;
    slots[0] = Make(u"x", 0.0, 0.0);
    slots[0].text = c.text;
    std::string written = EncodeLandmarkExchange(1, slots).written();
    // The expected text goes through the same CP932 conversion, as the emoji has no code there.
    // Searching up to "RAN=" proves that nothing is left behind the cut.
    std::string lou = "\r\nLOU=" + Cp932(c.expected) + "\r\nRAN=";
    EXPECT_NE(written.find(lou), std::string::npos);
  }
}

// Both failures are reported through the return value alone: false from the export, NoFile from
// the import. One ScriptedUi serves both calls, so the final check covers them together.
TEST(LandmarkExchange, FilesThatCannotBeUsed) {
  TempDir dir;
  LandmarkSlots slots;
  int32_t count = 0;
  ScriptedUi ui;
  EXPECT_FALSE(ExportLandmarks(dir.File("no/such/folder.mm5"), 0, slots, ui));
  ImportResult result = ImportLandmarks(dir.File("missing.mm5"), count, slots, ui);
  EXPECT_EQ(result.end, ImportEnd::NoFile);
  EXPECT_TRUE(ui.shown.empty());
}

}  // namespace
