/*
 * Checks the conversions between latitude and longitude and the UTM, MGRS and Japanese plane
 * rectangular systems, along with the text forms a user reads and types. Projected values are
 * compared with the external cs2cs tool, and those tests are skipped where it is not installed.
 * MGRS is compared with fixed references, and text is formatted, parsed and compared with its
 * start. The conversion functions work in degrees, while FormatPosition takes arcseconds, so the
 * tests scale by 3600 between them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/Text.h"
#include "geo/Coordinates.h"
#include "support/ProjTools.h"

namespace {

struct Point {
  const char* name;
  double latitude;
  double longitude;
};

const Point kPoints[] = {
    {"Tokyo", 35.6666667, 139.75},
    {"Sapporo", 43.0621, 141.3544},
    {"Naha", 26.2124, 127.6809},
    {"south of the equator", -33.8568, 151.2153},
    {"west", 39.7195959962, -104.7999483247},
    {"Norway's widened zone", 60.39, 5.32},
    {"Svalbard", 78.22, 15.65},
};

TEST(Coordinates, UtmAgreesWithCs2csToAMillimetre) {
  if (!IsOnPath("cs2cs")) GTEST_SKIP() << "cs2cs (proj-bin) not installed";
  for (const auto& point : kPoints) {
    const auto utm = ToUtm(point.latitude, point.longitude);
    ASSERT_TRUE(utm) << point.name;
    // EPSG numbers the WGS 84 UTM zones 32601 to 32660 in the north and 32701 to 32760 in the
    // south, so zone 54 north is 32654.
    const std::string crs =
        "EPSG:" + std::to_string((point.latitude >= 0 ? 32600 : 32700) + utm->zone);
    const auto ref = Cs2cs("EPSG:4326", crs, {{point.latitude, point.longitude}});
    ASSERT_EQ(ref.size(), 1u);
    EXPECT_NEAR(utm->easting, ref[0][0], 0.001) << point.name;
    EXPECT_NEAR(utm->northing, ref[0][1], 0.001) << point.name;
    double lat = 0, lon = 0;
    ASSERT_TRUE(FromUtm(utm->zone, point.latitude >= 0, utm->easting, utm->northing, lat, lon));
    EXPECT_NEAR(lat, point.latitude, 1e-9) << point.name;
    EXPECT_NEAR(lon, point.longitude, 1e-9) << point.name;
  }
  // The plain six-degree grid would put 5.32 east in zone 31; the exception for Norway widens zone
  // 32 over it. The last check lies beyond 84 degrees north, where UTM ends.
  EXPECT_EQ(ToUtm(60.39, 5.32)->zone, 32);
  EXPECT_EQ(ToUtm(78.22, 15.65)->zone, 33);
  EXPECT_EQ(ToUtm(78.22, 15.65)->band, 'X');
  EXPECT_FALSE(ToUtm(85.0, 10.0));
}

TEST(Coordinates, PlaneRectangularAgreesWithCs2csInBothDatums) {
  if (!IsOnPath("cs2cs")) GTEST_SKIP() << "cs2cs (proj-bin) not installed";
  struct Case {
    const char* name;
    double latitude, longitude;
    int32_t system;
  };
  const Case cases[] = {{"Tokyo in IX", 35.6666667, 139.75, 9},
                        {"Sapporo in XII", 43.0621, 141.3544, 12},
                        {"Naha in XV", 26.2124, 127.6809, 15},
                        {"Fukuoka in II", 33.5902, 130.4017, 2}};
  for (const auto& c : cases) {
    EXPECT_EQ(JprSystemOf(c.latitude, c.longitude), c.system) << c.name;
    for (bool tokyo : {false, true}) {
      const auto jpr = ToJpr(c.latitude, c.longitude, c.system, tokyo);
      ASSERT_TRUE(jpr);
      // Source and target share a datum in each case, so only the projection is compared, not a
      // datum shift. System IX is EPSG 30169 for the Tokyo datum and 6677 otherwise.
      const auto ref = Cs2cs(tokyo ? "EPSG:4301" : "EPSG:4326",
                             "EPSG:" + std::to_string((tokyo ? 30160 : 6668) + c.system),
                             {{c.latitude, c.longitude}});
      ASSERT_EQ(ref.size(), 1u);
      // Both systems list northing (X) first.
      EXPECT_NEAR(jpr->x, ref[0][0], 0.001) << c.name << " tokyo " << tokyo;
      EXPECT_NEAR(jpr->y, ref[0][1], 0.001) << c.name << " tokyo " << tokyo;
      double lat = 0, lon = 0;
      ASSERT_TRUE(FromJpr(*jpr, tokyo, lat, lon));
      EXPECT_NEAR(lat, c.latitude, 1e-9);
      EXPECT_NEAR(lon, c.longitude, 1e-9);
    }
  }
}

// Published reference points: NGA's open-source MGRS libraries and proj4js' mgrs module.
TEST(Coordinates, MgrsMatchesPublishedReferencePoints) {
  struct Case {
    const char* mgrs;
    double latitude, longitude;
    int32_t precision;
  };
  const Case cases[] = {
      {"13SED1714696655", 39.7195959962, -104.7999483247, 1},
      {"11SPA7234911844", 36.236123461597515, -115.08209766323476, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToMgrs(c.latitude, c.longitude, c.precision), c.mgrs);
    const ParsedPosition back = ParseMgrs(c.mgrs);
    ASSERT_TRUE(back.ok) << ToUtf8(back.message);
    // The reference names the square's south-west corner: within a metre of the point.
    EXPECT_NEAR(back.latitudeDeg, c.latitude, 2e-5) << c.mgrs;
    EXPECT_NEAR(back.longitudeDeg, c.longitude, 2e-5) << c.mgrs;
  }
  // Svalbard, 10 m: the square's corner is UTM 33N 474590 8643590.
  const ParsedPosition svalbard = ParseMgrs("33XVG74594359");
  ASSERT_TRUE(svalbard.ok) << ToUtf8(svalbard.message);
  const auto utm = ToUtm(svalbard.latitudeDeg, svalbard.longitudeDeg);
  ASSERT_TRUE(utm);
  EXPECT_EQ(utm->zone, 33);
  EXPECT_NEAR(utm->easting, 474590.0, 0.001);
  EXPECT_NEAR(utm->northing, 8643590.0, 0.001);
  // The corner lies on the edge of its square, where a tiny rounding error could name the
  // neighbour. Adding 1e-7 degrees, about a centimetre, steps inside.
  EXPECT_EQ(ToMgrs(svalbard.latitudeDeg + 1e-7, svalbard.longitudeDeg + 1e-7, 10), "33XVG74594359");
  // Coarser precisions truncate the digits.
  EXPECT_EQ(ToMgrs(39.7195959962, -104.7999483247, 10), "13SED17149665");
  // Rounding would show here: northing digits 96655 give 966 at 100 m, not 967.
  EXPECT_EQ(ToMgrs(39.7195959962, -104.7999483247, 100), "13SED171966");
  // The first five characters are the zone, the band and the two letters of the 100 km square,
  // here south of the equator.
  EXPECT_EQ(ToMgrs(-33.8568, 151.2153, 1).substr(0, 5), "56HLH");
}

TEST(Coordinates, BadTypedPositionsAreRefusedWithAReason) {
  struct Case {
    const char* name;
    CoordinateFormat format;
    const char16_t* text;
    const char16_t* message;
  };
  // Each entry spoils one part of a position, and the exact message is compared, so the order of
  // the parser's checks matters too. Northing 3947698, for example, lies near 35.7 degrees, in
  // band S, while band T starts at 40. Column letter A does not occur in zone 54, whose columns
  // run from S to Z.
  const Case cases[] = {
      {"zone 61", CoordinateFormat::Utm, u"61S 386865 3947698", u"UTMゾーンは1〜60です。"},
      {"zone 0", CoordinateFormat::Mgrs1, u"0SUE8686547698", u"UTMゾーンは1〜60です。"},
      {"MGRS zone 61", CoordinateFormat::Mgrs1, u"61SUE8686547698", u"UTMゾーンは1〜60です。"},
      {"band I", CoordinateFormat::Utm, u"54I 386865 3947698",
       u"緯度帯はC〜Xの文字です（IとOは使いません）。"},
      {"band O", CoordinateFormat::Mgrs10, u"54OUE86864769",
       u"緯度帯はC〜Xの文字です（IとOは使いません）。"},
      {"easting outside its zone", CoordinateFormat::Utm, u"54S 950000 3947698",
       u"東の値がゾーンの外です。"},
      {"column letter of another zone", CoordinateFormat::Mgrs1, u"54SAE8686547698",
       u"100kmの区画の文字がこのゾーンにはありません。"},
      {"odd digit count", CoordinateFormat::Mgrs1, u"54SUE868654769",
       u"東と北の数字は同じ桁数（1〜5桁）で入力してください。"},
      {"northing in another band", CoordinateFormat::Utm, u"54T 386865 3947698",
       u"北の値が緯度帯Tに合いません。"},
      {"system XX", CoordinateFormat::Jpr, u"XX系 X=0 Y=0",
       u"平面直角座標の系はI〜XIX（1〜19）です。"},
      {"minutes of 60", CoordinateFormat::Dm, u"35 60 139 45",
       u"分と秒は0以上60未満で入力してください。"},
      {"latitude beyond the pole", CoordinateFormat::Dd, u"95 139",
       u"緯度は-90〜90度、経度は-180〜180度で入力してください。"},
      {"words", CoordinateFormat::Dd, u"abc def", u"数値が正しくありません：abc"},
  };
  for (const auto& c : cases) {
    const ParsedPosition parsed = ParsePosition(c.format, c.text, 0, false);
    EXPECT_FALSE(parsed.ok) << c.name;
    // Both sides are turned into UTF-8 so that a failure prints readable text.
    EXPECT_EQ(ToUtf8(parsed.message), ToUtf8(c.message)) << c.name;
  }
}

TEST(Coordinates, EveryFormatRoundTripsThroughItsText) {
  const double lat = 35.6666667 * 3600.0;
  const double lon = 139.75 * 3600.0;
  // Going through the format numbers takes in a newly added format as well, but the tolerance
  // below depends on 4 to 6 being the MGRS forms.
  for (int32_t f = 0; f < kCoordinateFormatCount; ++f) {
    const CoordinateFormat format = CoordinateFormatFromInt(f);
    for (bool tokyo : {false, true}) {
      const std::u16string text = FormatPosition(format, lat, lon, 0, tokyo, true);
      const ParsedPosition back = ParsePosition(format, text, 0, tokyo);
      ASSERT_TRUE(back.ok) << ToUtf8(text) << ": " << ToUtf8(back.message);
      // MGRS to 1 m names its square; every other form keeps a millimetre.
      const double tolerance = f >= 4 && f <= 6 ? (f == 4 ? 2e-5 : f == 5 ? 2e-4 : 2e-3) : 1e-8;
      EXPECT_NEAR(back.latitudeDeg * 3600.0, lat, tolerance * 3600.0) << ToUtf8(text);
      EXPECT_NEAR(back.longitudeDeg * 3600.0, lon, tolerance * 3600.0) << ToUtf8(text);
    }
  }
  EXPECT_EQ(ToUtf8(FormatPosition(CoordinateFormat::Utm, lat, lon, 0, false)),
            "54S 386865 3947698");
  // MGRS truncates to the square that holds the point, while the UTM text rounds, so the same
  // northing ends in 47697 here and in 47698 above.
  EXPECT_EQ(ToUtf8(FormatPosition(CoordinateFormat::Mgrs1, lat, lon, 0, false)), "54SUE8686547697");
  EXPECT_EQ(ToUtf8(FormatPosition(CoordinateFormat::Jpr, lat, lon, 0, false)),
            "IX系 X=-36978 Y=-7544");
  // System 0 picks the plane rectangular system from the position, IX for Tokyo; a given number
  // such as 10 is used even where another system would be picked.
  EXPECT_EQ(ToUtf8(FormatPosition(CoordinateFormat::Jpr, lat, lon, 10, false)).substr(0, 7),
            "X系 X=");
  // A number that stands for no format falls back to degrees, minutes and seconds.
  EXPECT_EQ(CoordinateFormatFromInt(99), CoordinateFormat::Dms);
}

// 35°40' is 128400" exactly, yet 128400 / 3600 * 3600 falls just short of it: the rounded
// seconds or minutes carry instead of reading 60.
TEST(Coordinates, ARoundedSecondOrMinuteCarriesIntoTheNextPart) {
  const double lat = 128400.0;
  // This lies 0.00001 seconds short of 140 degrees west. Three decimals of a second or four of a
  // minute round it up through both parts to 140, while five decimals of a second can still show
  // 59.99999.
  const double lon = -(139.0 * 3600.0 + 59.0 * 60.0 + 59.99999);
  EXPECT_EQ(ToUtf8(FormatPosition(CoordinateFormat::Dms, lat, lon, 0, false, false)),
            "35度40分0.000秒 -140度0分0.000秒");
  EXPECT_EQ(ToUtf8(FormatPosition(CoordinateFormat::Dm, lat, lon, 0, false, false)),
            "35度40.0000分 -140度0.0000分");
  EXPECT_EQ(ToUtf8(FormatPosition(CoordinateFormat::Dms, lat, lon, 0, false, true)),
            "35度40分0.00000秒 -139度59分59.99999秒");
}

}  // namespace

namespace {

TEST(Coordinates, AnMgrsReferenceOfAnyPrecisionNamesItsSquare) {
  // A 100 km square alone: its corner lies south of band S, yet it is a square of band S.
  const ParsedPosition square = ParseMgrs("54SUE");
  ASSERT_TRUE(square.ok) << ToUtf8(square.message);
  const auto utm = ToUtm(square.latitudeDeg, square.longitudeDeg);
  ASSERT_TRUE(utm);
  // In zone 54 column U starts at 300 km east, and row E here is 3900 km north. With no digits,
  // the square's south-west corner is the position.
  EXPECT_NEAR(utm->easting, 300000.0, 0.001);
  EXPECT_NEAR(utm->northing, 3900000.0, 0.001);
  // A square of band S read with band R is refused.
  EXPECT_FALSE(ParseMgrs("54RUE8686547697").ok);
}

// Parsing gives the exact corner, and formatting truncates, so an error of a hair to the south or
// west would name the next square. Unlike the Svalbard check, no nudge is added here: the round
// trip itself must hold.
TEST(Coordinates, AnMgrsReferenceReadBackNamesItsOwnSquare) {
  for (const char* mgrs : {"54SUE8718548125", "54SUE8718648125", "13SED1714696655"}) {
    const ParsedPosition p = ParseMgrs(mgrs);
    ASSERT_TRUE(p.ok) << mgrs;
    EXPECT_EQ(ToMgrs(p.latitudeDeg, p.longitudeDeg, 1), mgrs);
  }
}

}  // namespace
