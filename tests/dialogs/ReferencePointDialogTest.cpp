// The reference point dialog's model: opening, the two conversions carrying the heights,
// OK taking the WGS84 fields only, and the typed texts it takes or refuses.
#include <gtest/gtest.h>

#include <cmath>

#include "dialogs/ReferencePointDialog.h"
#include "geo/Datum.h"

namespace {

using D = ReferencePointDialog;
using Action = D::Outcome::Action;

// Opened on 35°40′N 139°45′E at pixel (120, 340).
D Opened(double latitude = 128400.0, double longitude = 503100.0) {
  // Angles are held in arc seconds: 35 × 3600 + 40 × 60 = 128400 and 139 × 3600 + 45 × 60 =
  // 503100. The numbers must be set before Open(), which makes the edit texts from them.
  D dialog;
  dialog.latitude = latitude;
  dialog.longitude = longitude;
  dialog.pixelX = 120;
  dialog.pixelY = 340;
  dialog.Open();
  return dialog;
}

// Joins the texts with a bar after each, the last one included, so one comparison checks several
// edits in order and an empty text still shows up as a bare bar.
std::u16string Texts(const D& d, std::initializer_list<int> ids) {
  std::u16string all;
  for (int id : ids) all += d.FieldText(id) + u"|";
  return all;
}

// The number behind an edit.
double FieldValue(const D& d, int id) {
  // The switch lets the table test compare whole-number and real fields through one type. An int32
  // pixel or part fits a double exactly, so nothing is lost. A new edit needs a case here before
  // it can go in that table.
  switch (id) {
    case D::kPixelX:
      return d.pixelX;
    case D::kPixelY:
      return d.pixelY;
    case D::kWgsLatDeg:
      return d.wgsLatDeg;
    case D::kWgsLatMin:
      return d.wgsLatMin;
    case D::kWgsLatSec:
      return d.wgsLatSec;
    case D::kWgsLonDeg:
      return d.wgsLonDeg;
    case D::kWgsLonMin:
      return d.wgsLonMin;
    case D::kWgsLonSec:
      return d.wgsLonSec;
    case D::kTokyoLatDeg:
      return d.tokyoLatDeg;
    case D::kTokyoLatMin:
      return d.tokyoLatMin;
    case D::kTokyoLatSec:
      return d.tokyoLatSec;
    case D::kTokyoLonDeg:
      return d.tokyoLonDeg;
    case D::kTokyoLonMin:
      return d.tokyoLonMin;
    case D::kTokyoLonSec:
      return d.tokyoLonSec;
  }
  // ADD_FAILURE marks the test as failed but does not leave the function, so a value still has to
  // be returned.
  ADD_FAILURE() << "not an edit: " << id;
  return 0;
}

TEST(ReferencePointDialog, ConstructionZeroesTheFieldsAndOpeningShowsBothDatums) {
  // Without Open() the numbers are zero but the texts are empty, not "0".
  D fresh;
  EXPECT_EQ(fresh.wgsLatDeg, 0);
  EXPECT_EQ(fresh.tokyoLonSec, 0.0);
  EXPECT_EQ(fresh.FieldText(D::kWgsLatDeg), u"");

  D d = Opened();
  EXPECT_EQ(Texts(d, {D::kPixelX, D::kPixelY}), u"120|340|");
  EXPECT_EQ(Texts(d, {D::kWgsLatDeg, D::kWgsLatMin, D::kWgsLatSec}), u"35|40|0|");
  EXPECT_EQ(Texts(d, {D::kWgsLonDeg, D::kWgsLonMin, D::kWgsLonSec}), u"139|45|0|");
  // WgsToTokyo gives latitude 128390.070 and longitude 503111.310 there.
  EXPECT_EQ(Texts(d, {D::kTokyoLatDeg, D::kTokyoLatMin, D::kTokyoLatSec}), u"35|39|50.07|");
  // 503111.31 − 139 × 3600 leaves 2711.31, which is 45 minutes and 11.31 seconds.
  EXPECT_EQ(Texts(d, {D::kTokyoLonDeg, D::kTokyoLonMin, D::kTokyoLonSec}), u"139|45|11.31|");
  EXPECT_EQ(d.wgsHeight, 0.0);
  EXPECT_NEAR(d.tokyoHeight, -1460.558, 0.0005);
  EXPECT_EQ(d.FieldText(D::kUpButton), u"");  // not an edit
}

TEST(ReferencePointDialog, UpAfterOpeningIsNotAnExactRoundTrip) {
  D d = Opened();
  // Kept from before the press, so that the expected result below can be worked out from the same
  // height the conversion started with.
  const double heightBefore = d.tokyoHeight;
  EXPECT_EQ(d.Press(D::kUpButton), D::Outcome{});
  // Back from the rounded Tokyo fields with the Tokyo height: a few tenths of a second off,
  // just below the start on both axes (35°39′59.8″...).
  EXPECT_EQ(Texts(d, {D::kWgsLatDeg, D::kWgsLatMin}), u"35|39|");
  EXPECT_EQ(Texts(d, {D::kWgsLonDeg, D::kWgsLonMin}), u"139|44|");
  const double latOff = std::abs(d.latitude - 128400.0);
  const double lonOff = std::abs(d.longitude - 503100.0);
  // The sum gives a lower bound on the drift without saying which axis carries it; the two checks
  // after it cap each axis at half a second.
  EXPECT_GT(latOff + lonOff, 0.05);
  EXPECT_LT(latOff, 0.5);
  EXPECT_LT(lonOff, 0.5);
  EXPECT_EQ(d.FieldText(D::kWgsLatSec).substr(0, 3), u"59.");
  EXPECT_EQ(d.FieldText(D::kWgsLonSec).substr(0, 3), u"59.");
  // The height came along: the conversion back started from the Tokyo side's height.
  double lon = 0, lat = 0, h = 0;
  // The arguments run longitude, latitude, height, the reverse of the order on the dialog. The
  // inputs are the Tokyo values as rounded in the edits, 139°45′11.31″ and 35°39′50.07″, not the
  // unrounded ones.
  TokyoToWgs(503111.31, 128390.07, heightBefore, lon, lat, h);
  EXPECT_DOUBLE_EQ(d.wgsHeight, h);
  // The latitude matches the full conversion result, so it is not rebuilt from the rounded seconds
  // shown in the edit.
  EXPECT_DOUBLE_EQ(d.latitude, lat);
  EXPECT_NE(d.wgsHeight, 0.0);
}

TEST(ReferencePointDialog, DownConvertsTheTypedWgsFieldsWithTheirHeight) {
  D d = Opened();
  d.Press(D::kUpButton);  // gives the WGS84 side a height of its own
  const double wgsHeight = d.wgsHeight;
  d.SetFieldText(D::kWgsLatDeg, u"36");
  d.SetFieldText(D::kWgsLatMin, u"0");
  d.SetFieldText(D::kWgsLatSec, u"0");
  EXPECT_EQ(d.Press(D::kDownButton).action, Action::Stay);
  // 36 × 3600 = 129600 exactly: the press takes the typed fields into the position before
  // converting.
  EXPECT_EQ(d.latitude, 129600.0);
  double lon = 0, lat = 0, h = 0;
  // The longitude is taken from the dialog because the earlier Up press moved it slightly off
  // 503100.
  WgsToTokyo(d.longitude, 129600.0, wgsHeight, lon, lat, h);
  EXPECT_DOUBLE_EQ(d.tokyoHeight, h);
  // The Tokyo latitude is some ten seconds smaller here, so an even 36° drops to 35°59′.
  EXPECT_EQ(d.FieldText(D::kTokyoLatDeg), u"35");
  EXPECT_EQ(d.FieldText(D::kTokyoLatMin), u"59");
  EXPECT_EQ(d.wgsHeight, wgsHeight);  // only the other side's height changes
}

TEST(ReferencePointDialog, OkTakesTheWgsFieldsAndThePixelOnly) {
  D d = Opened();
  // The Tokyo texts must still be valid numbers, since OK reads them too and would refuse a bad
  // one; their values just don't reach the result.
  d.SetFieldText(D::kTokyoLatDeg, u"10");  // never copied up with "↑"
  d.SetFieldText(D::kTokyoLonSec, u"5");
  d.SetFieldText(D::kWgsLatSec, u"75");  // one minute and 15 seconds more, as typed
  d.SetFieldText(D::kPixelX, u" 121 ");
  d.SetFieldText(D::kPixelY, u"-3");
  // The inner parentheses are needed because the preprocessor would split the macro's arguments at
  // the commas inside the braces.
  EXPECT_EQ(d.Press(D::kOkButton), (D::Outcome{Action::CloseOk, 0, {}}));
  // 35 × 3600 + 40 × 60 + 75 = 128475: seconds above 59 are summed as they stand, neither refused
  // nor carried first.
  EXPECT_EQ(d.latitude, 128475.0);
  EXPECT_EQ(d.longitude, 503100.0);
  EXPECT_EQ(d.pixelX, 121);
  EXPECT_EQ(d.pixelY, -3);
}

TEST(ReferencePointDialog, SouthernAndWesternPositionsSplitWithTheirSign) {
  D d = Opened(-128407.404, -1800.5);
  // Each part carries the sign, so the parts simply add up: −126000 − 2400 − 7.403 = −128407.403.
  // In the longitude below, the degrees are 0 and can't show a sign, which leaves it to the
  // minutes and seconds.
  EXPECT_EQ(Texts(d, {D::kWgsLatDeg, D::kWgsLatMin, D::kWgsLatSec}), u"-35|-40|-7.403|");
  EXPECT_EQ(Texts(d, {D::kWgsLonDeg, D::kWgsLonMin, D::kWgsLonSec}), u"0|-30|-0.499|");
  ASSERT_EQ(d.Press(D::kOkButton).action, Action::CloseOk);
  EXPECT_NEAR(d.latitude, -128407.403, 1e-9);
  EXPECT_NEAR(d.longitude, -1800.499, 1e-9);  // negative seconds round up
}

TEST(ReferencePointDialog, TypedTextsAreReadInTheCNotation) {
  struct Case {
    const char* name;
    int field;
    std::u16string text;
    bool accepted;
    double value;  // the field's value when accepted
  };
  // Degrees and minutes are limited to ±99999, while pixels may use the whole int32 range. Values
  // are compared exactly, and minus zero passes because it equals 0.
  const Case cases[] = {
      {"plain integer", D::kWgsLatDeg, u"35", true, 35},
      {"blanks and tabs around", D::kWgsLatDeg, u" \t35 ", true, 35},
      {"plus sign", D::kWgsLatMin, u"+7", true, 7},
      {"minus zero", D::kWgsLatMin, u"-0", true, 0},
      {"degree limit", D::kWgsLonDeg, u"-99999", true, -99999},
      {"pixel beyond the part limit", D::kPixelX, u"2147483647", true, 2147483647},
      {"real seconds", D::kWgsLatSec, u"50.07", true, 50.07},
      {"seconds without leading digit", D::kWgsLonSec, u".5", true, 0.5},
      {"seconds with trailing point", D::kWgsLonSec, u"5.", true, 5},
      {"seconds with exponent", D::kTokyoLatSec, u"1.5e1", true, 15},
      {"negative seconds", D::kTokyoLonSec, u"-7.404", true, -7.404},
      {"minus zero seconds", D::kTokyoLonSec, u"-0", true, 0},
      {"empty", D::kWgsLatDeg, u"", false, 0},
      {"blank", D::kWgsLatSec, u"  ", false, 0},
      {"fraction in an integer", D::kWgsLatDeg, u"3.5", false, 0},
      {"exponent in an integer", D::kPixelY, u"1e3", false, 0},
      {"letters after digits", D::kWgsLatMin, u"40a", false, 0},
      {"digits split by a blank", D::kWgsLatMin, u"4 0", false, 0},
      {"two signs", D::kWgsLatMin, u"+-4", false, 0},
      {"sign alone", D::kWgsLatSec, u"-", false, 0},
      {"full-width digits", D::kWgsLatDeg, u"３５", false, 0},
      {"decimal comma", D::kWgsLatSec, u"50,07", false, 0},
      {"hexadecimal", D::kWgsLatSec, u"0x10", false, 0},
      {"infinity", D::kWgsLatSec, u"inf", false, 0},
      {"not a number", D::kTokyoLatSec, u"nan", false, 0},
      {"beyond a double", D::kTokyoLatSec, u"1e400", false, 0},
      {"degrees past the limit", D::kWgsLatDeg, u"100000", false, 0},
      {"minutes past the limit", D::kTokyoLonMin, u"-100000", false, 0},
      {"pixel beyond int32", D::kPixelX, u"2147483648", false, 0},
      {"huge integer", D::kPixelY, u"99999999999999999999999", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new dialog for each case keeps a refused text from causing a refusal in the next one.
    D d = Opened();
    d.SetFieldText(c.field, c.text);
    // Each conversion reads every field and rewrites the other side: press the one that
    // keeps the field under test.
    const bool tokyo = c.field >= D::kTokyoLatDeg && c.field <= D::kTokyoLonSec;
    // The range test above relies on the Tokyo edit ids lying together with no other edit's id
    // between them.
    const D::Outcome outcome = tokyo ? d.OnUp() : d.OnDown();
    if (c.accepted) {
      // ASSERT leaves the whole test, so a wrongly refused text also stops the remaining cases.
      ASSERT_EQ(outcome.action, Action::Stay);
      EXPECT_EQ(FieldValue(d, c.field), c.value);
    } else {
      EXPECT_EQ(outcome.action, Action::Refuse);
      EXPECT_EQ(outcome.field, c.field);
      EXPECT_FALSE(outcome.message.empty());
      EXPECT_EQ(d.FieldText(c.field), c.text);  // the typed text stays for correcting
    }
  }
}
TEST(ReferencePointDialog, ARefusalNamesTheFirstFieldOfTheExchangeAndChangesNothing) {
  D d = Opened();
  // The exchange reads WGS84 and Tokyo fields alternately: Tokyo degrees before WGS84 minutes.
  d.SetFieldText(D::kWgsLatMin, u"x");
  d.SetFieldText(D::kTokyoLatDeg, u"1.5");
  d.SetFieldText(D::kWgsLatDeg, u"36");  // valid, but must not be stored by a refused press
  d.SetFieldText(D::kTokyoLonSec, u"?");
  const std::u16string tokyoBefore = d.FieldText(D::kTokyoLonDeg);
  // Down refuses a bad Tokyo text although it converts from the WGS84 side, because both sides are
  // read before anything is stored.
  EXPECT_EQ(d.OnDown(), (D::Outcome{Action::Refuse, D::kTokyoLatDeg, D::kNotAnInteger}));
  EXPECT_EQ(d.wgsLatDeg, 35);
  EXPECT_EQ(d.latitude, 128400.0);
  EXPECT_EQ(d.FieldText(D::kTokyoLonDeg), tokyoBefore);
  d.SetFieldText(D::kTokyoLatDeg, u"35");
  EXPECT_EQ(d.OnUp(), (D::Outcome{Action::Refuse, D::kWgsLatMin, D::kNotAnInteger}));
  d.SetFieldText(D::kWgsLatMin, u"40");
  // Seconds are real numbers, so the message differs from the one for degrees and minutes.
  EXPECT_EQ(d.OnOk(), (D::Outcome{Action::Refuse, D::kTokyoLonSec, D::kNotANumber}));
  EXPECT_EQ(d.latitude, 128400.0);  // OK refused: the result is still the caller's
  // The Tokyo seconds still hold "?", but the longitude degrees are read earlier and so are named
  // first.
  d.SetFieldText(D::kWgsLonDeg, u"123456");
  EXPECT_EQ(d.OnOk(), (D::Outcome{Action::Refuse, D::kWgsLonDeg,
                                  u"-99999 から 99999 までの整数を入力してください。"}));
  d.SetFieldText(D::kWgsLonDeg, u"139");
  d.SetFieldText(D::kTokyoLonSec, u"0");
  EXPECT_EQ(d.OnOk().action, Action::CloseOk);
  // The 36 typed at the start outlived every refusal: 36 × 3600 + 40 × 60 = 132000.
  EXPECT_EQ(d.latitude, 132000.0);  // 36°40′
}

TEST(ReferencePointDialog, OtherButtonsAndIdsDoNothing) {
  D d = Opened();
  d.SetFieldText(D::kCancelButton, u"x");
  d.SetFieldText(9999, u"x");
  // Cancel gives the same default outcome as a successful Up press, not a closing action.
  EXPECT_EQ(d.Press(D::kCancelButton), D::Outcome{});
  EXPECT_EQ(d.FieldText(9999), u"");
  EXPECT_EQ(d.latitude, 128400.0);
}

}  // namespace

namespace {

// "座標の表示" in UTM: the row shows the WGS84 position, takes a typed one into the WGS84 and
// Tokyo fields, and refuses a text that is no position with nothing changed.
TEST(ReferencePointDialog, CoordinateRowShowsAndTakesTheChosenForm) {
  D dialog;
  dialog.latitude = 128400.0;
  dialog.longitude = 503100.0;
  // The form has to be chosen before Open(), so Opened() can't be used here; it opens with the
  // default form, which has no coordinate row.
  dialog.coordinateFormat = 3;  // UTM
  dialog.Open();
  ASSERT_TRUE(dialog.ShowsCoordinate());
  EXPECT_EQ(dialog.CoordinateLabel(), u"UTM");
  // Zone 54 is centred on 141°E, where the easting is 500000, so a point at 139°45′E gets a
  // smaller one.
  EXPECT_EQ(dialog.FieldText(D::kCoordinateEdit), u"54S 386865.384 3947697.578");

  struct Bad {
    const char16_t* text;
    const char16_t* message;
  };
  const Bad bad[] = {{u"61S 386865 3947698", u"UTMゾーンは1〜60です。"},
                     {u"54I 386865 3947698", u"緯度帯はC〜Xの文字です（IとOは使いません）。"},
                     {u"54S 990000 3947698", u"東の値がゾーンの外です。"}};
  for (const Bad& b : bad) {
    // Both buttons read the row, so each must refuse it with the same message and field.
    for (int button : {D::kFromCoordinateButton, D::kOkButton}) {
      dialog.SetFieldText(D::kCoordinateEdit, b.text);
      const D::Outcome outcome = dialog.Press(button);
      EXPECT_EQ(outcome.action, Action::Refuse);
      EXPECT_EQ(outcome.field, D::kCoordinateEdit);
      EXPECT_EQ(outcome.message, b.message);
      EXPECT_EQ(dialog.latitude, 128400.0);
      EXPECT_EQ(dialog.FieldText(D::kWgsLatMin), u"40");
    }
  }

  // One kilometre north, taken with the button: both datums follow.
  dialog.SetFieldText(D::kCoordinateEdit, u"54S 386865.384 3948697.578");
  EXPECT_EQ(dialog.Press(D::kFromCoordinateButton).action, Action::Stay);
  // A second of latitude is about 30.8 m, so 1000 m is about 32.44 seconds. That gives
  // 35°40′32.4″, and the minutes stay at 40.
  EXPECT_NEAR(dialog.latitude, 128400.0 + 32.44, 0.05);
  EXPECT_EQ(dialog.FieldText(D::kWgsLatMin), u"40");
  EXPECT_EQ(dialog.FieldText(D::kWgsLatSec).substr(0, 3), u"32.");
  EXPECT_EQ(dialog.FieldText(D::kCoordinateEdit).substr(0, 12), u"54S 386865.3");
  // Typed and confirmed with OK at once.
  dialog.SetFieldText(D::kCoordinateEdit, u"54S 386865.384 3947697.578");
  // The WGS84 edits still hold the moved position, so getting the old one back shows that OK takes
  // an edited row over them.
  EXPECT_EQ(dialog.Press(D::kOkButton).action, Action::CloseOk);
  EXPECT_NEAR(dialog.latitude, 128400.0, 1e-4);
  EXPECT_NEAR(dialog.longitude, 503100.0, 1e-4);
}

TEST(ReferencePointDialog, TheDeviceFormShowsNoCoordinateRow) {
  D dialog = Opened();
  EXPECT_FALSE(dialog.ShowsCoordinate());
  EXPECT_EQ(dialog.FieldText(D::kCoordinateEdit), u"");
  // With the row hidden its text is not read, so even nonsense can't block OK.
  dialog.SetFieldText(D::kCoordinateEdit, u"nonsense");
  EXPECT_EQ(dialog.Press(D::kOkButton).action, Action::CloseOk);
  EXPECT_EQ(dialog.latitude, 128400.0);
}

TEST(ReferencePointResiduals, TheFarthestPointIsMarkedOnceThereAreThree) {
  struct Case {
    const char* name;
    std::vector<double> residuals;
    int largest;
  };
  // Index −1 means no point is marked. A largest residual of 0.04 counts as an exact fit, and it
  // would print as "0.0 m". Among equals the lowest index wins.
  const Case cases[] = {
      {"the map's two points: no list", {3.0, 1.0}, -1},
      {"three points fit exactly", {0.0, 0.04, 0.0}, -1},
      {"the farthest", {0.2, 15.4, 3.1, 15.3}, 1},
      {"the first of equals", {4.0, 7.5, 7.5}, 1},
  };
  for (const Case& c : cases) {
    ReferencePointDialog d;
    for (double r : c.residuals) d.fittedPoints.push_back({.x = 1, .y = 2, .residualMetres = r});
    EXPECT_EQ(d.ShowsResiduals(), c.residuals.size() >= 3) << c.name;
    EXPECT_EQ(d.LargestResidual(), c.largest) << c.name;
  }
  // The double nearest to 15.35 lies slightly below it, so one decimal gives 15.3 and not 15.4.
  EXPECT_EQ(ReferencePointDialog::ResidualText(15.35), u"15.3 m");
  EXPECT_EQ(ReferencePointDialog::ResidualText(0.0), u"0.0 m");
}

}  // namespace
