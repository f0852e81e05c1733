#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>

class QSocketNotifier;

// One running program per user. The first start holds an exclusive lock on a file beside
// the socket for its whole life (the kernel lets go of it when the process ends, however it
// ends) and listens on the local socket "pKurevo_JEK_APP"; a later start finds the lock
// taken, hands the first the files it was started with and asks it to bring its window to
// the front, and ends. A socket file left by a crash is removed by the next first start, so
// it never blocks.
//
// What goes through the socket: one line "open PATH" per file (the absolute path,
// percent-encoded so that no name can break a line), then "raise". The socket is the user's
// alone and both ends check that the other runs as the same user (UserSocket); a
// connection that ends before "raise" asks for nothing.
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
  // and was handed `files` and asked to raise its window (this one ends). Failed: the lock
  // or the socket could not be had (the program still runs, alone as far as it knows).
  // Relative names count from this process's working folder.
  Result Start(const QStringList& files = {});

  QString socketPath() const { return socketPath_; }

  // Called in the first instance whenever a later start asked for the window.
  std::function<void()> raiseRequested;
  // Called in the first instance, after raiseRequested, with the files a later start was
  // given (absolute paths); not called when it was given none.
  std::function<void(const QStringList& files)> filesHanded;

 private:
  struct Client;

  bool AskFirstToRaise(const QByteArray& message);
  void Accept();
  void Read(int fd);
  void Drop(int fd);
  void Received(const QByteArray& lines);

  QString socketPath_;
  QString lockPath_;
  int lockFd_ = -1;
  int listenFd_ = -1;
  QSocketNotifier* listening_ = nullptr;
  std::map<int, std::unique_ptr<Client>> clients_;
};
