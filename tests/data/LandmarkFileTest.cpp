/*
 * Checks the landmark file format in both directions: the bytes EncodeLandmarkFile produces, and
 * what DecodeLandmarkFile accepts, refuses or leaves alone. Sample fills slots for the round
 * trips, while RecordA and OlderRecord build records by hand so that the expected layout does not
 * depend on the encoder. A file is a four-byte count followed by the records, with numbers stored
 * low byte first and strings behind a length prefix. The last tests go through real files in a
 * TempDir, where a failed read or write has to leave the earlier state as it was.
 */
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "base/FileIo.h"
#include "data/LandmarkFile.h"
#include "support/TempDir.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Append(Bytes& out, std::initializer_list<int> bytes) {
  for (int b : bytes) out.push_back(static_cast<uint8_t>(b));
}

// Derives the fields from i so that neighbouring slots differ and a record read into the wrong
// slot shows up. The same i gives an equal landmark again, which lets tests compare against a
// fresh Sample(i).
Landmark Sample(int i) {
  Landmark l;
  l.latitude = 128400.25 + i;
  l.longitude = 503700.5 - i;
  l.announced = i % 2;
  l.lastPass = 1109631909 + i;
  l.name = u"自宅" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26));
  // Mixes kanji, a line break, a bar and backslashes: the text has to come back unchanged, with no
  // line-end translation or splitting.
  l.text = u"右です\r\n注意|\\My Documents\\x.wav";
  l.spare = i % 3 ? u"" : u"予備";
  l.range = 3.5;
  // Crosses the 16-bit limit on purpose: i = 5 gives 65535, i = 6 wraps to 0 and i = 119 gives
  // 113.
  l.passCount = static_cast<uint16_t>(65530 + i);
  l.visible = 1;
  l.logMode = static_cast<uint8_t>(i % 3);
  l.type = static_cast<uint8_t>(i % 9);
  l.rearmMinutes = static_cast<uint8_t>(i * 7);
  l.displayBits = 0x1F;
  l.reserved = static_cast<uint8_t>(0xA0 + i);
  return l;
}

// The record of one landmark "A" with everything else zero, exactly as it goes to the file.
Bytes RecordA() {
  Bytes b;
  // 0x65 is the marker 101 of the current record form; the four zeros are visible, logMode, type
  // and rearmMinutes.
  Append(b, {0x65, 0, 0, 0, 0});
  b.insert(b.end(), 24, 0);                         // latitude, longitude, range
  Append(b, {0, 0, 0, 0});                          // passCount, displayBits, reserved
  Append(b, {0, 0, 0, 0});                          // announced
  Append(b, {0xFF, 0xFE, 0xFF, 0x00});              // text
  // FF FE FF announces UTF-16, 01 is the length in units, and 41 00 is the letter A. The text
  // comes before the name in the record, so swapping the two would still parse but mix them up.
  Append(b, {0xFF, 0xFE, 0xFF, 0x01, 0x41, 0x00});  // name
  Append(b, {0, 0, 0, 0});                          // lastPass
  Append(b, {0xFF, 0xFE, 0xFF, 0x00});              // spare
  return b;
}

TEST(LandmarkFile, OneLandmarkNamedAIsWrittenByteForByte) {
  // Relies on a default Landmark being zero in its numbers and empty in its strings. The record is
  // 5 + 24 + 4 + 4 + 4 + 6 + 4 + 4 = 55 bytes, so the file has 59; the unused slots add nothing.
  LandmarkSlots slots;
  slots[0].name = u"A";
  Bytes expected;
  Append(expected, {1, 0, 0, 0});
  Bytes record = RecordA();
  expected.insert(expected.end(), record.begin(), record.end());
  EXPECT_EQ(EncodeLandmarkFile(1, slots), expected);
}

TEST(LandmarkFile, FieldsGoToTheirOffsets) {
  LandmarkSlots slots;
  Landmark& l = slots[0];
  l.visible = 1;
  l.logMode = 2;
  l.type = 7;
  l.rearmMinutes = 255;
  l.latitude = 1.0;    // 00 00 00 00 00 00 F0 3F
  l.longitude = -2.0;  // 00 .. 00 C0
  l.range = 0.5;       // 00 .. E0 3F
  l.passCount = 0x1234;
  l.displayBits = 0x13;
  l.reserved = 0xAB;
  l.announced = 1;
  // Four different bytes make the byte order visible: the file must hold 44 43 42 41. passCount
  // 0x1234 does the same for the 16-bit field.
  l.lastPass = 0x41424344;
  Bytes expected;
  Append(expected, {1, 0, 0, 0, 0x65, 1, 2, 7, 255});
  Append(expected, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0xC0});
  Append(expected, {0, 0, 0, 0, 0, 0, 0xE0, 0x3F, 0x34, 0x12, 0x13, 0xAB, 1, 0, 0, 0});
  Append(expected, {0xFF, 0xFE, 0xFF, 0, 0xFF, 0xFE, 0xFF, 0, 0x44, 0x43, 0x42, 0x41});
  Append(expected, {0xFF, 0xFE, 0xFF, 0});
  EXPECT_EQ(EncodeLandmarkFile(1, slots), expected);
}

// Up to 254 units the length is one byte; FF there means that a word follows, and FF FF in the
// word means that a dword follows. 0xFFFE already needs the dword, because as a word it would read
// FE FF and look like the wide-string marker. 70000 is 0x00011170, stored as 70 11 01 00.
TEST(LandmarkFile, StringLengthForms) {
  struct Case {
    const char* name;
    size_t length;
    Bytes prefix;
  } cases[] = {
      {"empty", 0, {0xFF, 0xFE, 0xFF, 0x00}},
      {"254 units fit one byte", 254, {0xFF, 0xFE, 0xFF, 0xFE}},
      {"255 units take a word", 255, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x00}},
      {"300 units", 300, {0xFF, 0xFE, 0xFF, 0xFF, 0x2C, 0x01}},
      {"0xFFFD units", 0xFFFD, {0xFF, 0xFE, 0xFF, 0xFF, 0xFD, 0xFF}},
      {"0xFFFE units take a dword",
       0xFFFE,
       {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
      {"70000 units", 70000, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::u16string text(c.length, u'あ');
    LittleEndianWriter out;
    WriteArchiveString(out, text);
    const Bytes& bytes = out.bytes();
    // The prefix counts UTF-16 units, not bytes: 300 units give 6 + 600 = 606 bytes. This is an
    // ASSERT because the lines below index into the buffer.
    ASSERT_EQ(bytes.size(), c.prefix.size() + 2 * c.length);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(c.prefix.size())), c.prefix);
    if (c.length) {
      EXPECT_EQ(bytes[c.prefix.size()], 0x42);  // あ = U+3042, low byte first
    }
    // Reading back has to consume the prefix and the text exactly; a byte too many or too few
    // would shift whatever field follows in a record.
    LittleEndianReader in(bytes);
    EXPECT_EQ(ReadArchiveString(in), text);
    EXPECT_TRUE(in.AtEnd());
  }
}

TEST(LandmarkFile, ThreeHundredCharacterNameInTheFile) {
  LandmarkSlots slots;
  slots[0].name = std::u16string(300, u'x');
  Bytes file = EncodeLandmarkFile(1, slots);
  // count, 5 option bytes, 24 + 4 + 4 bytes, empty text: the name starts at 4+5+32+4.
  Bytes prefix(file.begin() + 45, file.begin() + 51);
  EXPECT_EQ(prefix, (Bytes{0xFF, 0xFE, 0xFF, 0xFF, 0x2C, 0x01}));
  int32_t count = 0;
  LandmarkSlots read;
  ASSERT_TRUE(DecodeLandmarkFile(file, count, read));
  EXPECT_EQ(read[0].name, slots[0].name);
}

// Without the FF FE FF marker a string is 8-bit and its length counts bytes, not characters: 自宅
// has length 4. The lengths grow from byte to word to dword through the same FF escapes as in the
// wide form.
TEST(LandmarkFile, EightBitStringsAreReadAsCp932) {
  struct Case {
    const char* name;
    Bytes bytes;
    std::u16string expected;
  } cases[] = {
      {"byte length", {0x04, 0x8E, 0xA9, 0x91, 0xEE}, u"自宅"},
      {"word length", {0xFF, 0x02, 0x00, 0x41, 0x42}, u"AB"},
      {"dword length", {0xFF, 0xFF, 0xFF, 0x03, 0, 0, 0, 0xB1, 0x31, 0x32}, u"ｱ12"},
      {"empty", {0x00}, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LittleEndianReader in(c.bytes);
    EXPECT_EQ(ReadArchiveString(in), c.expected);
    EXPECT_TRUE(in.AtEnd());
  }
}

TEST(LandmarkFile, RoundTripKeepsEveryField) {
  LandmarkSlots slots;
  for (int i = 0; i < kLandmarkSlots; ++i) slots[static_cast<size_t>(i)] = Sample(i);
  // Puts a word-length string in the middle of the file, so a wrong size for it would misplace the
  // records of slots 6 to 119 as well.
  slots[5].name = std::u16string(300, u'長');
  Bytes file = EncodeLandmarkFile(kLandmarkSlots, slots);
  int32_t count = 0;
  LandmarkSlots read;
  ASSERT_TRUE(DecodeLandmarkFile(file, count, read));
  EXPECT_EQ(count, kLandmarkSlots);
  for (int i = 0; i < kLandmarkSlots; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(read[static_cast<size_t>(i)], slots[static_cast<size_t>(i)]);
  }
}

// The older record: first byte is visible itself, and nothing follows lastPass.
Bytes OlderRecord(uint8_t visible, Bytes name) {
  Bytes b;
  Append(b, {visible, 2, 3, 4});
  b.insert(b.end(), 24, 0);
  // Reads as passCount 9, displayBits 3, reserved 7 and announced 1. The name passed in must
  // already carry its own length prefix, since it is copied as it is.
  Append(b, {9, 0, 3, 7, 1, 0, 0, 0});
  Append(b, {0x00});  // text, 8-bit form
  b.insert(b.end(), name.begin(), name.end());
  Append(b, {0x10, 0x20, 0x30, 0x40});
  return b;
}

TEST(LandmarkFile, OlderRecordFormKeepsTheSlotsSpare) {
  // Puts both record forms into one file, which shows that the form is chosen per record and not
  // once for the file.
  Bytes file;
  Append(file, {2, 0, 0, 0});
  Bytes older = OlderRecord(1, {0x01, 0x41});
  file.insert(file.end(), older.begin(), older.end());
  Bytes current = RecordA();
  file.insert(file.end(), current.begin(), current.end());

  LandmarkSlots slots;
  // The older record has no spare, so slot 0 must keep this text. The current record in slot 1
  // stores an empty spare, which replaces the text there. Decoding therefore depends on what the
  // caller's slots held before.
  slots[0].spare = u"前から";
  slots[1].spare = u"消える";
  int32_t count = 0;
  ASSERT_TRUE(DecodeLandmarkFile(file, count, slots));
  EXPECT_EQ(count, 2);
  EXPECT_EQ(slots[0].visible, 1);
  EXPECT_EQ(slots[0].logMode, 2);
  EXPECT_EQ(slots[0].type, 3);
  EXPECT_EQ(slots[0].rearmMinutes, 4);
  EXPECT_EQ(slots[0].passCount, 9);
  EXPECT_EQ(slots[0].displayBits, 3);
  EXPECT_EQ(slots[0].reserved, 7);
  EXPECT_EQ(slots[0].announced, 1);
  EXPECT_EQ(slots[0].name, u"A");
  EXPECT_EQ(slots[0].lastPass, 0x40302010);
  EXPECT_EQ(slots[0].spare, u"前から");
  EXPECT_EQ(slots[1].name, u"A");
  EXPECT_EQ(slots[1].spare, u"");
}

// Where the older form ends: up to 100 the first byte is visible itself; 101 is the marker.
TEST(LandmarkFile, FirstByteDecidesTheRecordForm) {
  struct Case {
    const char* name;
    uint8_t first;
  } cases[] = {{"0", 0}, {"1", 1}, {"100", 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes file;
    Append(file, {1, 0, 0, 0});
    Bytes older = OlderRecord(c.first, {0x01, 0x41});
    file.insert(file.end(), older.begin(), older.end());
    LandmarkSlots slots;
    slots[0].spare = u"前から";
    int32_t count = 0;
    ASSERT_TRUE(DecodeLandmarkFile(file, count, slots));
    EXPECT_EQ(slots[0].visible, c.first);
    EXPECT_EQ(slots[0].logMode, 2);
    EXPECT_EQ(slots[0].lastPass, 0x40302010);
    EXPECT_EQ(slots[0].spare, u"前から");
  }
  // Behind the marker 101 the same bytes are a current record, which needs a spare text
  // after lastPass.
  Bytes file;
  // Now 1, 2, 3, 4 are read as visible, logMode, type and rearmMinutes, and the fields up to
  // lastPass still fit. The bytes run out just where spare should start.
  Append(file, {1, 0, 0, 0, 101});
  Bytes older = OlderRecord(1, {0x01, 0x41});
  file.insert(file.end(), older.begin(), older.end());
  LandmarkSlots slots;
  int32_t count = 0;
  EXPECT_FALSE(DecodeLandmarkFile(file, count, slots));
}

TEST(LandmarkFile, CountAboveTheSlotsReadsTheFirst120) {
  LandmarkSlots slots;
  for (int i = 0; i < kLandmarkSlots; ++i) slots[static_cast<size_t>(i)] = Sample(i);
  Bytes file = EncodeLandmarkFile(kLandmarkSlots, slots);
  // Changes the low byte of the count alone; the other three are zero because 120 fits in one
  // byte.
  file[0] = 200;  // announces 200; only 120 are there and only 120 are taken
  int32_t count = 0;
  LandmarkSlots read;
  ASSERT_TRUE(DecodeLandmarkFile(file, count, read));
  EXPECT_EQ(count, kLandmarkSlots);
  EXPECT_EQ(read[119], slots[119]);
}

TEST(LandmarkFile, DamagedFilesChangeNothing) {
  LandmarkSlots good;
  good[0] = Sample(1);
  good[1] = Sample(2);
  Bytes valid = EncodeLandmarkFile(2, good);

  auto cut = [&](size_t size) { return Bytes(valid.begin(), valid.begin() + size); };
  Bytes absurdLength = valid;
  // The text of record 1 claims 0xFFFFFFFF units.
  size_t text = 4 + 5 + 24 + 4 + 4;
  // Removes the four-byte prefix of the text (its 27 units fit the one-byte length) to make room
  // for a ten-byte one with a dword length.
  absurdLength.erase(absurdLength.begin() + static_cast<long>(text),
                     absurdLength.begin() + static_cast<long>(text + 4));
  Bytes huge = {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  absurdLength.insert(absurdLength.begin() + static_cast<long>(text), huge.begin(), huge.end());
  Bytes shortCount = {1, 0};
  Bytes negative = {0xFF, 0xFF, 0xFF, 0xFF};
  Bytes moreThanPresent = valid;
  moreThanPresent[0] = 3;
  Bytes unknownForm = valid;
  unknownForm[4] = 102;
  Bytes doubleMarker = valid;
  // Turns the length byte into FF and follows it with FE FF, so the length word reads 0xFFFE, the
  // wide marker again. A writer uses the dword form for that length, so the reader must refuse
  // this.
  doubleMarker[text + 3] = 0xFF;
  doubleMarker.insert(doubleMarker.begin() + static_cast<long>(text + 4), {0xFE, 0xFF});
  // Ends the file in an 8-bit string that claims 0x40 = 64 bytes while one is present.
  Bytes eightBitTooLong = cut(text);
  Append(eightBitTooLong, {0x40, 0x41});

  // The valid file is 4 + 2 * 113 = 230 bytes. The cut at 20 falls inside the first longitude, the
  // one at 125 inside the second record, and the one at 229 takes just the final length byte, when
  // nearly everything has been parsed.
  struct Case {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"empty file", {}},
      {"count cut", shortCount},
      {"negative count", negative},
      {"count above the records", moreThanPresent},
      {"cut inside the doubles", cut(20)},
      {"cut inside a string", cut(text + 6)},
      {"cut before lastPass", cut(valid.size() / 2 + 10)},
      {"cut inside the last spare", cut(valid.size() - 1)},
      {"absurd string length", absurdLength},
      {"unknown record form", unknownForm},
      {"second wide marker", doubleMarker},
      {"8-bit string longer than the file", eightBitTooLong},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LandmarkSlots slots;
    // Slots and count start with recognisable values, so a decoder that stored records as it went
    // would be caught when a later one fails.
    slots[0] = Sample(7);
    slots[3] = Sample(9);
    LandmarkSlots before = slots;
    int32_t count = 4;
    std::string error;
    EXPECT_FALSE(DecodeLandmarkFile(c.bytes, count, slots, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(count, 4);
    EXPECT_TRUE(slots == before);
  }
}

TEST(LandmarkFile, ZeroLandmarksIsFourZeroBytes) {
  TempDir dir;
  std::string path = dir.File(kLandmarkFileName);
  LandmarkSlots slots;
  // Slot 0 is filled although the count is 0: the count decides what is written, not the content
  // of the slots.
  slots[0] = Sample(0);
  ASSERT_TRUE(WriteLandmarkFileAt(path, 0, slots));
  EXPECT_EQ(ReadFileText(path), std::string(4, '\0'));
  int32_t count = 5;
  EXPECT_EQ(ReadLandmarkFileAt(path, count, slots), LandmarkReadResult::Read);
  EXPECT_EQ(count, 0);
}

TEST(LandmarkFile, MissingFileChangesNothing) {
  TempDir dir;
  LandmarkSlots slots;
  slots[0] = Sample(3);
  int32_t count = 1;
  EXPECT_EQ(ReadLandmarkFileAt(dir.File("none.mm4"), count, slots), LandmarkReadResult::NoFile);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(slots[0], Sample(3));
}

TEST(LandmarkFile, DamagedFileOnDiskIsReported) {
  TempDir dir;
  std::string path = dir.File(kLandmarkFileName);
  // The size is passed because the zeros would otherwise end the literal. The file claims five
  // records but stops after the marker and visible of the first.
  WriteFileText(path, std::string("\x05\0\0\0\x65\x01", 6));
  LandmarkSlots slots;
  int32_t count = 0;
  std::string error;
  EXPECT_EQ(ReadLandmarkFileAt(path, count, slots, &error), LandmarkReadResult::Damaged);
  EXPECT_NE(error.find(path), std::string::npos);
  EXPECT_EQ(count, 0);
}

// A write that dies half way (the file size limit stands in for a full disk) and writes
// into a folder that refuses them both leave the previous file as it was.
TEST(LandmarkFile, InterruptedWriteLeavesThePreviousFile) {
  TempDir dir;
  std::string folder = dir.File("docs");
  ASSERT_TRUE(MakeDirectories(folder));
  std::string path = folder + "/" + kLandmarkFileName;
  LandmarkSlots slots;
  slots[0] = Sample(1);
  ASSERT_TRUE(WriteLandmarkFileAt(path, 1, slots));
  std::string before = ReadFileText(path);
  for (int i = 0; i < kLandmarkSlots; ++i) slots[static_cast<size_t>(i)] = Sample(i);

  {
    struct sigaction ignore {
    }, old{};
    // Going over the file size limit raises SIGXFSZ, which by default ends the process; ignored,
    // it lets the write fail with an error instead.
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &old);
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // Lowers just the soft limit, so it can be raised again without privileges. 512 bytes hold the
    // start of the new file, whose 120 records need over 13000.
    small.rlim_cur = 512;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    // The result is kept and checked after the limit is restored, because the limit covers the
    // whole process, including test output sent to a file.
    bool written = WriteLandmarkFileAt(path, kLandmarkSlots, slots, &error);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::sigaction(SIGXFSZ, &old, nullptr);
    EXPECT_FALSE(written);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ReadFileText(path), before);
  }

  if (::geteuid() != 0) {  // root writes into read-only folders
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    EXPECT_FALSE(WriteLandmarkFileAt(path, 2, slots));
    ::chmod(folder.c_str(), 0755);
    EXPECT_EQ(ReadFileText(path), before);
  }

  // The writer does not create missing folders, which is why docs was made beforehand.
  EXPECT_FALSE(WriteLandmarkFileAt(dir.File("missing/x.mm4"), 1, slots));
  // Nothing but the file itself is left in the folder: no temporary files.
  std::vector<std::string> names;
  if (DIR* d = ::opendir(folder.c_str())) {
    while (dirent* e = ::readdir(d)) {
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    }
    ::closedir(d);
  }
  EXPECT_EQ(names, std::vector<std::string>{kLandmarkFileName});
}

}  // namespace
