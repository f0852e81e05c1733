#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;

// One running program per user. The first start holds an exclusive lock on a file beside
// the socket for its whole life (the kernel lets go of it when the process ends, however it
// ends) and listens on the local socket "pKurevo_JEK_APP"; a later start finds the lock
// taken, asks the first through the socket to bring its window to the front, and ends. A
// socket file left by a crash is removed by the next first start, so it never blocks.
class SingleInstance final : public QObject {
  Q_OBJECT

 public:
  static constexpr char kName[] = "pKurevo_JEK_APP";

  // The socket's folder: $XDG_RUNTIME_DIR (the user's own), else the temporary folder with
  // the user id in the name.
  SingleInstance();
  ~SingleInstance() override;

  enum class Result { First, Another, Failed };
  // First: this process is the one instance and listens. Another: another instance runs
  // and was asked to raise its window (this one ends). Failed: the lock or the socket could
  // not be had (the program still runs, alone as far as it knows).
  Result Start();

  QString socketPath() const { return socketPath_; }

  // Called in the first instance whenever a later start asked for the window.
  std::function<void()> raiseRequested;

 private:
  bool AskFirstToRaise();

  QString socketPath_;
  QString lockPath_;
  int lockFd_ = -1;
  QLocalServer* server_ = nullptr;
};
