#include "app/QtUi.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <exception>
#include <thread>

#include "app/InterfaceLanguage.h"
#include "app/MenuBuilder.h"
#include "app/ProgressLine.h"
#include "view/CommandRouter.h"
#include "view/MenuTables.h"

namespace {

// The core's messages, captions, filters and menu items in the interface's language.
QString Q(const std::u16string& text) { return Translated(text); }

QMessageBox::Icon QtIcon(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Information:
      return QMessageBox::Information;
    case MessageIcon::Warning:
      return QMessageBox::Warning;
    case MessageIcon::Error:
      return QMessageBox::Critical;
    case MessageIcon::Question:
      return QMessageBox::Question;
    case MessageIcon::None:
      break;
  }
  return QMessageBox::NoIcon;
}

// The device's buttons in its order; the first is the default, as the device's boxes have
// it. The buttons read in Japanese like the rest of the program.
struct ButtonRow {
  QMessageBox::StandardButton button;
  const char16_t* text;
  MessageResult result;
};

// MessageBoxWithDefault takes the last entry as the answer to Escape, so the order matters at both
// ends: {yes, no, cancel} starts on Yes and escapes to Cancel.
std::vector<ButtonRow> Buttons(MessageButtons buttons) {
  const ButtonRow ok{QMessageBox::Ok, u"OK", MessageResult::Ok};
  const ButtonRow cancel{QMessageBox::Cancel, u"キャンセル", MessageResult::Cancel};
  const ButtonRow yes{QMessageBox::Yes, u"はい", MessageResult::Yes};
  const ButtonRow no{QMessageBox::No, u"いいえ", MessageResult::No};
  switch (buttons) {
    case MessageButtons::Ok:
      return {ok};
    case MessageButtons::OkCancel:
      return {ok, cancel};
    case MessageButtons::YesNo:
      return {yes, no};
    case MessageButtons::YesNoCancel:
      return {yes, no, cancel};
  }
  // A value outside the enum still gets an OK button; the callers use front() and back(), which
  // need a row that is not empty.
  return {ok};
}

// "軌跡データ(*.mmm)" is already a Qt name filter; the device's "NAME|*.x||" form is turned
// into one.
QString NameFilter(const std::u16string& filter) {
  QString text = Q(filter);
  if (!text.contains(u'|')) return text;
  // Skipping empty parts drops the closing bars: "A|*.x;*.y||" gives "A" and "*.x;*.y", which
  // become "A (*.x *.y)". Further pairs are joined with ";;".
  const QStringList parts = text.split(u'|', Qt::SkipEmptyParts);
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    filters << parts[i] + " (" + QString(parts[i + 1]).replace(u';', u' ') + ")";
  }
  return filters.join(";;");
}

}  // namespace

QtUi::QtUi() = default;

// Qt keeps override cursors on a stack for the whole application, so a wait still open here would
// leave its cursor showing after this object is gone.
QtUi::~QtUi() {
  while (waitDepth_ > 0) EndWaitCursor();
}

void QtUi::Attach(QWidget* viewport, const CommandRouter* router,
                  std::function<void(int)> onTimer) {
  viewport_ = viewport;
  router_ = router;
  onTimer_ = std::move(onTimer);
}

MessageResult QtUi::MessageBox(const std::u16string& text, const std::u16string& caption,
                               MessageButtons buttons, MessageIcon icon) {
  return MessageBoxWithDefault(text, caption, buttons, icon, Buttons(buttons).front().result);
}

MessageResult QtUi::MessageBoxWithDefault(const std::u16string& text, const std::u16string& caption,
                                          MessageButtons buttons, MessageIcon icon,
                                          MessageResult defaultButton) {
  QMessageBox box(QtIcon(icon), Q(caption), Q(text), QMessageBox::NoButton,
                  viewport_ ? viewport_->window() : nullptr);
  const std::vector<ButtonRow> rows = Buttons(buttons);
  std::map<QAbstractButton*, MessageResult> results;
  for (const ButtonRow& row : rows) {
    QPushButton* button = box.addButton(row.button);
    button->setText(Translated(row.text));
    results[button] = row.result;
  }
  // The first button unless the question names another one.
  const ButtonRow* byDefault = &rows.front();
  for (const ButtonRow& row : rows) {
    if (row.result == defaultButton) byDefault = &row;
  }
  box.setDefaultButton(static_cast<QPushButton*>(box.button(byDefault->button)));
  // Escape and the title bar's close answer as the device's box does: Cancel where there is
  // one, else No, else OK.
  const ButtonRow& escape = rows.back();
  box.setEscapeButton(box.button(escape.button));
  box.exec();
  auto it = results.find(box.clickedButton());
  return it != results.end() ? it->second : escape.result;
}

std::optional<std::u16string> QtUi::ChooseFile(const FileChooserRequest& request) {
  QFileDialog dialog(viewport_ ? viewport_->window() : nullptr);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (!request.filter.empty()) dialog.setNameFilter(NameFilter(request.filter));
  if (!request.defaultExtension.empty())
    dialog.setDefaultSuffix(QString::fromStdU16String(request.defaultExtension));
  if (!request.initialPath.empty()) {
    const QFileInfo initial(QString::fromStdU16String(request.initialPath));
    if (initial.isDir()) {
      dialog.setDirectory(initial.absoluteFilePath());
    } else {
      dialog.setDirectory(initial.absolutePath());
      dialog.selectFile(initial.fileName());
    }
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return std::nullopt;
  }
  return dialog.selectedFiles().front().toStdU16String();
}

void QtUi::SetTimer(int id, int periodMs) {
  // A new id inserts a null pointer here, and the reference lets the code below fill it in. A
  // known id keeps its timer and its single connection, so one expiry does not call back twice.
  QTimer*& timer = timers_[id];
  if (!timer) {
    timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this, id] {
      if (onTimer_) onTimer_(id);
    });
  }
  // Starting a running timer begins the new period afresh. A negative period is raised to 0, which
  // fires as soon as the event loop has handled its pending events.
  timer->start(std::max(0, periodMs));
}

void QtUi::KillTimer(int id) {
  auto it = timers_.find(id);
  // The timer is stopped but not deleted, so the next SetTimer for this id uses it again.
  if (it != timers_.end()) it->second->stop();
}

bool QtUi::TimerRunning(int id) const {
  auto it = timers_.find(id);
  return it != timers_.end() && it->second->isActive();
}

int QtUi::TimerPeriod(int id) const { return TimerRunning(id) ? timers_.at(id)->interval() : 0; }

void QtUi::SetProgressLine(ProgressLine* line) { progressLine_ = line; }

bool QtUi::Waiting() const { return progressLine_ && progressLine_->Holding(); }

void QtUi::WatchProgress(std::shared_ptr<ProgressTask> task) {
  if (progressLine_) progressLine_->Watch(std::move(task));
}

void QtUi::RunWhileResponsive(ProgressTask& task, const std::function<void()>& work) {
  if (!progressLine_) {
    Ui::RunWhileResponsive(task, work);
    return;
  }
  task.Begin();
  progressLine_->Hold(&task);
  std::exception_ptr failure;
  QEventLoop loop;
  std::thread worker([&] {
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
    // The loop ends as soon as the work does (a map at start-up is waited for so): a queued
    // call runs on the loop's thread, once its exec has begun. By the slot's name: a queued
    // functor's slot object is freed by this thread while the loop's may still run it.
    QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
  });
  loop.exec();
  worker.join();
  task.End();
  if (progressLine_) progressLine_->Hold(nullptr);
  if (failure) std::rethrow_exception(failure);
}

void QtUi::BeginWaitCursor() {
  ++waitDepth_;
  QApplication::setOverrideCursor(Qt::WaitCursor);
}

void QtUi::EndWaitCursor() {
  // An End without a Begin must not pop a cursor that other code has pushed.
  if (waitDepth_ == 0) return;
  --waitDepth_;
  QApplication::restoreOverrideCursor();
}

namespace {

// Shows the menu and returns what was chosen in it or in one of its sub-menus.
QAction* Choose(QMenu& menu, const QPoint& at) {
  QAction* chosen = nullptr;
  // The first action reported wins, because one choice in a sub-menu can arrive both from the
  // sub-menu and from the menus above it.
  auto remember = [&chosen](QAction* action) {
    if (!chosen) chosen = action;
  };
  QObject::connect(&menu, &QMenu::triggered, &menu, remember);
  for (QMenu* sub : menu.findChildren<QMenu*>()) {
    QObject::connect(sub, &QMenu::triggered, &menu, remember);
  }
  QAction* result = menu.exec(at);
  // The action belongs to the menu, so callers must read its data before their QMenu goes out of
  // scope.
  return chosen ? chosen : result;
}

}  // namespace

QPoint QtUi::GlobalPosition(int x, int y) const {
  return viewport_ ? viewport_->mapToGlobal(QPoint(x, y)) : QPoint(x, y);
}

void QtUi::ShowPopupMenu(PopupMenu menu, int x, int y) {
  const auto index = static_cast<size_t>(menu);
  if (!router_ || index >= PopupMenus().size()) return;
  QMenu popup(viewport_);
  FillMenuOnce(popup, PopupMenus()[index].children, *router_);
  QAction* chosen = Choose(popup, GlobalPosition(x, y));
  if (!chosen) return;
  const int id = chosen->data().toInt();
  // Routed as if chosen from the main menu.
  if (id != 0) router_->Execute(id);
  if (commandRan) commandRan();
}

int QtUi::TrackPopupMenu(const std::vector<MenuItem>& items, int x, int y) {
  QMenu popup(viewport_);
  FillMenuItems(popup, items);
  QAction* chosen = Choose(popup, GlobalPosition(x, y));
  // A dismissed menu gives 0, so an item whose id is 0 cannot be told from no choice.
  return chosen ? chosen->data().toInt() : 0;
}
