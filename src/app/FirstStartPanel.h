#pragma once

#include <QFrame>
#include <functional>

class QPushButton;

// What a first start offers instead of an empty window: choosing the receiver, watching the
// demo, opening a track, or just going on. A panel in the middle of the map widget; it goes
// once one of its choices is made or anything else is done in the window.
class FirstStartPanel final : public QFrame {
  Q_OBJECT

 public:
  static constexpr char16_t kTitle[] = u"pKurevo へようこそ";
  static constexpr char16_t kText[] =
      u"GPSレシーバも地図もまだ選ばれていません。\nはじめに何をしますか?";
  static constexpr char16_t kChooseReceiver[] = u"レシーバを選ぶ...";
  static constexpr char16_t kDemo[] = u"デモを見る";
  static constexpr char16_t kOpenTrack[] = u"軌跡を開く...";
  static constexpr char16_t kGoOn[] = u"このまま始める";

  // over: the widget the panel stands in the middle of (and a child of).
  explicit FirstStartPanel(QWidget* over);

  std::function<void()> chooseReceiver;
  std::function<void()> showDemo;
  std::function<void()> openTrack;

  QPushButton* receiverButton() const { return receiver_; }
  QPushButton* demoButton() const { return demo_; }
  QPushButton* trackButton() const { return track_; }
  QPushButton* goOnButton() const { return goOn_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Place();

  QPushButton* receiver_;
  QPushButton* demo_;
  QPushButton* track_;
  QPushButton* goOn_;
};
