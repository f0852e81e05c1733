#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/Ui.h"

// Dialog 132 "基準点": one reference point of the map calibration, its pixel and its position
// in degrees, minutes and seconds, in WGS84 and in the Tokyo datum, converted between the two
// with "↓" and "↑". Only the WGS84 fields count on OK.
//
// The model holds both sides of the platform's data exchange: the numbers (the fields below)
// and the texts of the edit controls. The widget shows FieldText(id) for every edit, hands
// each typed text to SetFieldText, and does what the button actions answer: close with OK,
// stay open, or show a message and put the focus on a field. Cancel is the widget's own: it
// closes, and the caller ignores the fields.
//
// Use: construct, set longitude, latitude, pixelX and pixelY, Open(), run the dialog; on OK
// read the same four fields back.
class ReferencePointDialog {
 public:
  // Edit controls of template 132.
  static constexpr int kPixelX = 1003;
  static constexpr int kPixelY = 1004;
  static constexpr int kWgsLatDeg = 1005;
  static constexpr int kWgsLatMin = 1006;
  static constexpr int kWgsLatSec = 1007;
  static constexpr int kWgsLonDeg = 1008;
  static constexpr int kWgsLonMin = 1009;
  static constexpr int kWgsLonSec = 1010;
  static constexpr int kTokyoLatDeg = 1011;
  static constexpr int kTokyoLatMin = 1012;
  static constexpr int kTokyoLatSec = 1013;
  static constexpr int kTokyoLonDeg = 1014;
  static constexpr int kTokyoLonMin = 1015;
  static constexpr int kTokyoLonSec = 1016;
  // Buttons.
  static constexpr int kUpButton = 1018;    // "↑": Tokyo to WGS84
  static constexpr int kDownButton = 1019;  // "↓": WGS84 to Tokyo
  static constexpr int kOkButton = 1;
  static constexpr int kCancelButton = 2;

  // The edits in the order of the template (and of the tab key): pixel, WGS84 latitude and
  // longitude, Tokyo latitude and longitude, each degrees, minutes, seconds.
  static constexpr std::array<int, 14> kEdits = {
      kPixelX,      kPixelY,      kWgsLatDeg,   kWgsLatMin,   kWgsLatSec,
      kWgsLonDeg,   kWgsLonMin,   kWgsLonSec,   kTokyoLatDeg, kTokyoLatMin,
      kTokyoLatSec, kTokyoLonDeg, kTokyoLonMin, kTokyoLonSec};

  // The template's texts.
  static constexpr char16_t kCaption[] = u"基準点";
  static constexpr char16_t kPixelLabel[] = u"XY座標";
  static constexpr char16_t kWgsLabel[] = u"WGS84測地系";
  static constexpr char16_t kTokyoLabel[] = u"Tokyo測地系";
  static constexpr char16_t kLatitudeLabel[] = u"緯度：";
  static constexpr char16_t kLongitudeLabel[] = u"経度：";
  static constexpr char16_t kUpText[] = u"↑";
  static constexpr char16_t kDownText[] = u"↓";
  static constexpr char16_t kOkText[] = u"OK";
  static constexpr char16_t kCancelText[] = u"Cancel";

  // The refusals of the data exchange, shown in a message box with a warning icon.
  static constexpr char16_t kNotAnInteger[] = u"整数を入力してください。";
  static constexpr char16_t kNotANumber[] = u"数値を入力してください。";
  // Degrees and minutes are kept to this size, so that joining them can never overflow
  // (a larger value is refused as "-99999 から 99999 までの整数を入力してください。").
  static constexpr int32_t kDmsPartLimit = 99999;

  // Beside the template, when "座標の表示" is not the degree form: the WGS84 position in that
  // form, and the button that takes a typed one into the WGS84 fields. OK takes it too when
  // it was changed; a text that is no position is refused and changes nothing.
  static constexpr int kCoordinateEdit = 1090;
  static constexpr int kFromCoordinateButton = 1091;
  static constexpr char16_t kFromCoordinateText[] = u"↑";

  // With three or more reference points on the map: each point's pixel and its distance from
  // the fit of them all, listed below the fields so that a mistyped point shows. Empty for a
  // map with only its two points: the dialog is then the template alone. Set by the caller.
  struct FittedPoint {
    int32_t x = 0;
    int32_t y = 0;
    double residualMetres = 0.0;
  };
  std::vector<FittedPoint> fittedPoints;
  static constexpr char16_t kResidualsLabel[] = u"各基点の当てはめからのずれ";
  static constexpr char16_t kPointHeader[] = u"基点";
  static constexpr char16_t kResidualHeader[] = u"ずれ";
  static constexpr char16_t kLargestMark[] = u"← 最大";
  bool ShowsResiduals() const { return fittedPoints.size() >= 3; }
  // The point farthest from the fit (the first of equals); -1 when none is listed or every
  // one lies on it as far as the list shows (three points always fit exactly).
  int LargestResidual() const;
  // A residual as listed: "12.3 m".
  static std::u16string ResidualText(double metres);

  // What the widget does after a button.
  struct Outcome {
    enum class Action {
      Stay,     // the texts may have changed: show them all again
      CloseOk,  // close the dialog with OK
      Refuse,   // show message (warning icon), focus field; the dialog stays open
    };
    Action action = Action::Stay;
    int field = 0;
    std::u16string message;

    bool operator==(const Outcome&) const = default;
  };

  // Every edit field 0; the texts empty until Open.
  ReferencePointDialog() = default;

  // The opening: splits latitude and longitude into the WGS84 fields, converts them to the
  // Tokyo datum with height 0 into the Tokyo fields, and shows every field.
  void Open();

  // The text the edit control shows; empty for an id that is not an edit.
  std::u16string FieldText(int id) const;
  // The user typed into an edit; an id that is not an edit is ignored.
  void SetFieldText(int id, std::u16string_view text);

  // "↓": the WGS84 fields, converted with wgsHeight, into the Tokyo fields.
  Outcome OnDown();
  // "↑": the Tokyo fields, converted with tokyoHeight, into the WGS84 fields.
  Outcome OnUp();
  // OK: longitude and latitude from the WGS84 fields; the Tokyo fields do not count.
  Outcome OnOk();
  // The coordinate text into the WGS84 fields (and, converted, the Tokyo fields).
  Outcome OnFromCoordinate();
  // Whatever the button: the action of a button id (OK, "↑", "↓"); others stay.
  Outcome Press(int button);

  // Whether the coordinate row is shown, and its label ("UTM", "平面直角座標 (JGD2011)" ...).
  bool ShowsCoordinate() const { return coordinateFormat != 0; }
  std::u16string CoordinateLabel() const;

  // "座標の表示" and the plane rectangular system: set by the caller before Open.
  int32_t coordinateFormat = 0;
  int32_t jprSystem = 0;

  // The fields, in their order.
  double tokyoHeight = 0.0;  // belongs to the Tokyo values
  double wgsHeight = 0.0;    // belongs to the WGS84 values; 0 at the opening
  double longitude = 0.0;    // seconds of arc, WGS84: set by the caller, the result on OK
  double latitude = 0.0;
  int32_t wgsLatDeg = 0;
  int32_t tokyoLatDeg = 0;
  int32_t wgsLatMin = 0;
  int32_t tokyoLatMin = 0;
  double wgsLatSec = 0.0;
  double tokyoLatSec = 0.0;
  int32_t wgsLonDeg = 0;
  int32_t tokyoLonDeg = 0;
  int32_t wgsLonMin = 0;
  int32_t tokyoLonMin = 0;
  double wgsLonSec = 0.0;
  int32_t pixelX = 0;  // map pixel column: set by the caller, the result on OK
  int32_t pixelY = 0;  // map pixel row
  double tokyoLonSec = 0.0;

 private:
  // The data exchange: every text into its field, or the first refusal in the exchange's
  // order with nothing changed; and every field into its text.
  Outcome TakeFields();
  void ShowFields();
  void SplitWgs();
  void SplitTokyo(double tokyoLongitude, double tokyoLatitude);

  // Reads the coordinate text; false with the refusal when it is no position.
  bool TakeCoordinate(Outcome& refusal, double& lat, double& lon) const;

  std::array<std::u16string, kEdits.size()> texts_;
  std::u16string coordinateText_;
  std::u16string coordinateShown_;  // as last shown: OK takes the text only when it differs
};
