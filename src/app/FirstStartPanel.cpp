/*
 * Builds the first-start panel, keeps it centred on the widget it covers and turns a button click
 * into a callback. The callbacks are public members read at the moment of the click, so the owner
 * can assign them after construction. Whichever button is pressed, the panel hides and schedules
 * its own deletion before the callback runs, so it serves a single choice.
 */
#include "app/FirstStartPanel.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/CommandBarImages.h"
#include "app/InterfaceLanguage.h"

namespace {

QString Q(const char16_t* text) { return Translated(text); }

}  // namespace

FirstStartPanel::FirstStartPanel(QWidget* over)
    : QFrame(over),
      receiver_(new QPushButton(Q(kChooseReceiver), this)),
      demo_(new QPushButton(Q(kDemo), this)),
      track_(new QPushButton(Q(kOpenTrack), this)),
      goOn_(new QPushButton(Q(kGoOn), this)) {
  setObjectName("firstStart");
  setFrameShape(QFrame::StyledPanel);
  setAutoFillBackground(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(18, 14, 18, 14);
  auto* icon = new QLabel(this);
  icon->setPixmap(ApplicationIcon().pixmap(48, 48));
  icon->setAlignment(Qt::AlignCenter);
  layout->addWidget(icon);
  auto* title = new QLabel(Q(kTitle), this);
  QFont bigger = title->font();
  bigger.setPointSizeF(bigger.pointSizeF() * 1.3);
  bigger.setBold(true);
  title->setFont(bigger);
  title->setAlignment(Qt::AlignCenter);
  layout->addWidget(title);
  auto* text = new QLabel(Q(kText), this);
  text->setAlignment(Qt::AlignCenter);
  layout->addWidget(text);
  layout->addSpacing(6);
  for (QPushButton* button : {receiver_, demo_, track_}) layout->addWidget(button);
  layout->addSpacing(4);
  layout->addWidget(goOn_);
  goOn_->setFlat(true);

  // A choice is made: the panel has done its part (before the choice's dialog opens).
  auto choose = [this](const std::function<void()>& action) {
    // hide() takes the panel away at once, while deleteLater() waits for the event loop: the
    // callback is a member of this panel and must still exist while it runs. goOn_ passes an empty
    // function, which only closes the panel.
    hide();
    deleteLater();
    if (action) action();
  };
  connect(receiver_, &QPushButton::clicked, this, [this, choose] { choose(chooseReceiver); });
  connect(demo_, &QPushButton::clicked, this, [this, choose] { choose(showDemo); });
  connect(track_, &QPushButton::clicked, this, [this, choose] { choose(openTrack); });
  connect(goOn_, &QPushButton::clicked, this, [choose] { choose(nullptr); });
  over->installEventFilter(this);
  adjustSize();
  Place();
}

void FirstStartPanel::Place() {
  // Bounded so that the panel never outgrows its parent. In a 400 x 300 parent a 200 x 160 hint
  // lands at (100, 70).
  const QSize size = sizeHint().boundedTo(parentWidget()->size());
  resize(size);
  move((parentWidget()->width() - size.width()) / 2,
       (parentWidget()->height() - size.height()) / 2);
}

bool FirstStartPanel::eventFilter(QObject* watched, QEvent* event) {
  // Returning false lets the parent still handle its own resize.
  if (watched == parentWidget() && event->type() == QEvent::Resize) Place();
  return false;
}
