#pragma once

// Every menu command id of the program, named once. The device's ids keep their numbers
// (menus, posted commands and tests reach a command by them); the application's and the
// document's are the platform's framework ids. Grouped as the menus group them; the
// comment is the item's menu text.
namespace command {

// "ﾂｰﾙ" (and "ツール" of the command menu).
inline constexpr int kStartReceiver = 32771;  // "GPS開始"
inline constexpr int kFileNew = 57600;        // "新規作成"
inline constexpr int kFileOpen = 57601;       // "開く..."
inline constexpr int kAppendTrack = 32808;    // "追加で開く..."
inline constexpr int kFileSave = 57603;       // "上書保存"
inline constexpr int kFileSaveAs = 57604;     // "別名保存..."
// GPX exchange beside the device's formats; the ids lie outside the device's ranges.
inline constexpr int kExportTrackGpx = 40001;  // "GPX書き出し..."
inline constexpr int kImportTrackGpx = 40002;  // "GPX読み込み..."
// The recent-file list: kRecentFirst .. kRecentFirst + kRecentCount - 1, "最新のファイル"
// while it is empty.
inline constexpr int kRecentFirst = 57616;
inline constexpr int kRecentCount = 4;
inline constexpr int kAppAbout = 57664;  // "バージョン情報..."
inline constexpr int kAppExit = 57665;   // "終了"
// What the track tells, beside the device's commands.
inline constexpr int kTrackInfo = 40101;  // "軌跡の情報..."

// "表示".
inline constexpr int kDiscardMap = 32783;      // "地図 破棄"
inline constexpr int kLoadMap = 32775;         // "地図 読取"
inline constexpr int kShowSatellites = 32800;  // "衛星位置表示"
inline constexpr int kShowTrack = 32772;       // "軌跡表示"
inline constexpr int kShowTrackTimes = 32809;  // "軌跡時刻表示"
inline constexpr int kShowDateTime = 32799;    // "時刻表示"
inline constexpr int kZoomIn = 32795;          // "拡大"
inline constexpr int kZoomOut = 32796;         // "縮小"

// "編集".
inline constexpr int kEditLandmarks = 32807;  // "目印の編集..."
// "目印ファイル".
inline constexpr int kImportLandmarks = 32851;     // "読み込み"
inline constexpr int kExportLandmarks = 32852;     // "書き出し"
inline constexpr int kExportLandmarksGpx = 40003;  // "GPX書き出し..."
inline constexpr int kImportLandmarksGpx = 40004;  // "GPX読み込み..."
inline constexpr int kToggleSetTime = 32859;       // "時間差セット"
// "未来をセット".
inline constexpr int kAddOneMinute = 32864;      // "1分を加算"
inline constexpr int kAddFiveMinutes = 32861;    // "5分を加算"
inline constexpr int kAddTenMinutes = 32860;     // "10分を加算"
inline constexpr int kAddThirtyMinutes = 32862;  // "30分を加算"
inline constexpr int kAddOneHour = 32863;        // "1時間を加算"
inline constexpr int kFirstFivePoints = 32801;   // "軌跡 5"
inline constexpr int kTrackRange = 32798;        // "軌跡範囲..."

// "設定".
inline constexpr int kBasePointMode = 32814;  // "地図基点設定"
// "基１": "上", "下", "左", "右".
inline constexpr int kRef1Up = 32787;
inline constexpr int kRef1Down = 32788;
inline constexpr int kRef1Left = 32789;
inline constexpr int kRef1Right = 32790;
// "基２": "上", "下", "左", "右".
inline constexpr int kRef2Up = 32791;
inline constexpr int kRef2Down = 32792;
inline constexpr int kRef2Left = 32793;
inline constexpr int kRef2Right = 32794;
inline constexpr int kGeneralSettings = 32812;  // "一般設定..."
inline constexpr int kActionKey = 32844;        // "アクションキー"
inline constexpr int kArrowKeyMode = 32837;     // "方向キー切替"
inline constexpr int kFileExecution = 32868;    // "ファイルを実行"
inline constexpr int kSoundOff = 32869;         // "音消し"

// The reference point pop-up ("popup" of menu 125), shown by a tap-and-hold in reference
// point mode.
inline constexpr int kStartToRef1 = 32784;    // "開始＝＞基点１"
inline constexpr int kEndToRef2 = 32782;      // "終了＝＞基点２"
inline constexpr int kHereToRef1 = 32781;     // "ここ＝＞基点１"
inline constexpr int kHereToRef2 = 32779;     // "ここ＝＞基点２"
inline constexpr int kHereToMoreRef = 32951;  // "ここ＝＞基点追加": a third and further point

// The landmark pop-up ("popup1"), made for the landmark under a tap-and-hold.
inline constexpr int kEditTappedLandmark = 32817;  // "<name>の編集"
inline constexpr int kToggleFlag = 32839;          // "旗を表示"
inline constexpr int kToggleRange = 32840;         // "範囲を表示"
inline constexpr int kToggleHideName = 32841;      // "名前を非表示"
inline constexpr int kPlayLandmark = 32842;        // "音声合成", "画像表示", ...
inline constexpr int kPasteLandmark = 32819;       // "貼り付け"
inline constexpr int kCopyLandmark = 32820;        // "コピー"
inline constexpr int kNewLandmark = 32806;         // "新規目印"
inline constexpr int kSearchMap = 32828;           // "地図の検索"

// The command menu ("popup2"), shown by the action button.
inline constexpr int kCloseMenu = 32832;  // "閉じる": choosing it only closes the menu

// Posted, not chosen from a menu.
inline constexpr int kPenStroke = 32813;           // by a pen release: "地図を動かす"
inline constexpr int kActionMenu = 32838;          // by the action button: the command menu
inline constexpr int kInitialiseReceiver = 32804;  // by the about box's "レシーバ初期化"

// Positions in the user's grids, beside the device's menus; outside the device's ranges.
inline constexpr int kShowGrid = 40301;          // "グリッド表示"
inline constexpr int kMeasureDistance = 40302;   // "距離を測る"
inline constexpr int kRulerToLandmarks = 40303;  // "測った線を目印に"
inline constexpr int kRulerToTrack = 40304;      // "測った線を軌跡に"
// "座標の表示": one item per CoordinateFormat, in its order (8 of them).
inline constexpr int kCoordinateFormatFirst = 40310;
inline constexpr int kCoordinateFormatCount = 8;
// "平面直角座標の系": "自動", then the systems I..XIX.
inline constexpr int kJprSystemFirst = 40320;
inline constexpr int kJprSystemCount = 20;

}  // namespace command
