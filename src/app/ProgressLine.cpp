/*
 * Shows the progress of a long-running task in a strip along the bottom of another widget, with a
 * button to cancel it. A timer polls the tasks, and Update picks one through Current and shows,
 * refreshes or hides the strip. Tasks given to Watch run beside normal use, while one given to
 * Hold also blocks the window's input through an application-wide event filter until
 * Hold(nullptr).
 */
#include "app/ProgressLine.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>

#include "app/InterfaceLanguage.h"

namespace {

// Pointer moves, paints and timers are not listed, so they still get through while input is held
// and the window keeps repainting.
bool IsInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::Drop:
      return true;
    default:
      return false;
  }
}

}  // namespace

ProgressLine::ProgressLine(QWidget* over, QWidget* parent)
    : QFrame(parent),
      over_(over),
      label_(new QLabel(this)),
      bar_(new QProgressBar(this)),
      cancel_(new QToolButton(this)),
      timer_(new QTimer(this)) {
  setObjectName("progressLine");
  setFrameShape(QFrame::StyledPanel);
  setAutoFillBackground(true);
  bar_->setTextVisible(false);
  bar_->setMaximumWidth(120);
  cancel_->setText(Translated(u"中止"));
  cancel_->setObjectName("cancelProgress");
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(6, 2, 6, 2);
  layout->addWidget(label_, 1);
  layout->addWidget(bar_);
  layout->addWidget(cancel_);
  connect(cancel_, &QToolButton::clicked, this, [this] {
    // This only asks the task to stop; the line stays until the task is no longer current. The
    // button is enabled again when Update turns to a different task.
    if (shown_) shown_->RequestCancel();
    cancel_->setEnabled(false);
    label_->setText(Translated(u"中止しています…"));
  });
  connect(timer_, &QTimer::timeout, this, &ProgressLine::Update);
  timer_->start(100);
  over_->installEventFilter(this);
  hide();
}

ProgressLine::~ProgressLine() { Hold(nullptr); }

void ProgressLine::Watch(std::shared_ptr<ProgressTask> task) {
  watched_.push_back(std::move(task));
}

// The filter is installed or removed only when holding starts or ends, so replacing one held task
// by another leaves it in place. Input is blocked from this call on, even before the task has run
// long enough for the line to appear.
void ProgressLine::Hold(ProgressTask* task) {
  held_ = task;
  const bool hold = task != nullptr;
  if (hold != inputHeld_) {
    inputHeld_ = hold;
    if (hold) {
      qApp->installEventFilter(this);
    } else {
      qApp->removeEventFilter(this);
    }
  }
  Update();
}

// A held task goes first, then the watched ones in the order they were added, each only after
// kShowAfterMs. Watching does not keep a task alive: entries whose task is gone are erased as the
// scan meets them.
ProgressTask* ProgressLine::Current() {
  if (held_ && held_->RunningMs() >= kShowAfterMs) return held_;
  for (auto it = watched_.begin(); it != watched_.end();) {
    std::shared_ptr<ProgressTask> task = it->lock();
    if (!task) {
      it = watched_.erase(it);
      continue;
    }
    if (task->RunningMs() >= kShowAfterMs) return task.get();
    ++it;
  }
  return nullptr;
}

void ProgressLine::Update() {
  ProgressTask* task = Current();
  if (!task) {
    shown_ = nullptr;
    hide();
    return;
  }
  if (task != shown_) {
    shown_ = task;
    cancel_->setVisible(task->cancellable());
    cancel_->setEnabled(true);
  }
  if (task->CancelRequested()) return;  // "中止しています…" stays until it ends
  const int64_t total = task->total();
  QString text = Translated(task->text()) + QString::fromUtf16(u"…");
  if (total > 0) {
    // Limits the count so that neither text nor bar passes the total: 450 of 400 shows as 400 /
    // 400. For 250 of 400 the bar stands at 250 * 1000 / 400 = 625.
    const int64_t done = std::min(task->done(), total);
    text += QString(" %1 / %2").arg(done).arg(total);
    // The bar counts in thousandths, so that any amount fits its int range.
    bar_->setRange(0, 1000);
    bar_->setValue(static_cast<int>(done * 1000 / total));
  } else {
    bar_->setRange(0, 0);  // moving: the amount is unknown
  }
  label_->setText(text);
  if (isHidden()) {
    Place();
    show();
    raise();
  }
}

void ProgressLine::Place() {
  const int height = sizeHint().height();
  const QRect area(over_->mapTo(parentWidget(), QPoint(0, 0)), over_->size());
  setGeometry(area.left(), area.bottom() + 1 - height, area.width(), height);
}

bool ProgressLine::eventFilter(QObject* watched, QEvent* event) {
  // Returns false so that over_ still handles its own resize or move. A hidden line needs no
  // placing here, since Update places it before showing it.
  if (watched == over_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
    if (isVisible()) Place();
    return false;
  }
  if (!inputHeld_) return false;
  // While a command waits: the line's own button works, the rest of the window's input
  // (and the shortcuts of its menus) waits.
  auto* widget = qobject_cast<QWidget*>(watched);
  // The platform window's events reach its widgets next: they are judged there.
  if (!widget) return false;
  const bool ours = widget == this || isAncestorOf(widget);
  if (event->type() == QEvent::ShortcutOverride && !ours) {
    event->accept();  // taken: no shortcut fires
    return true;
  }
  // The window must stay open while the held command is still running.
  if (event->type() == QEvent::Close && widget == window()) {
    event->ignore();
    return true;
  }
  return IsInput(event->type()) && !ours;
}
