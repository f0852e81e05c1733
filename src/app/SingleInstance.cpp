/*
 * Decides by a file lock, not by the socket, which process is the first, and uses the socket only
 * to pass on the request to raise the window. Start takes the lock before it touches the socket
 * file. The descriptor stays open in lockFd_ until the destructor, because closing it gives up the
 * lock.
 */
#include "app/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

namespace {

constexpr char kRaise[] = "raise\n";

QString SocketFolder() {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && QDir(runtime).exists()) return runtime;
  return QDir::tempPath();
}

}  // namespace

SingleInstance::SingleInstance() {
  const QString folder = SocketFolder();
  // The temporary folder can be shared between users, so the user id keeps their files apart
  // there, as in "pKurevo_JEK_APP-1000".
  const bool own = folder != QDir::tempPath();
  const QString name =
      own ? QString(kName) : QString("%1-%2").arg(kName).arg(static_cast<qulonglong>(getuid()));
  socketPath_ = folder + "/" + name;
  lockPath_ = socketPath_ + ".lock";
}

SingleInstance::~SingleInstance() {
  // Closed before the lock is released; otherwise a successor could take the lock and have its new
  // socket file removed here.
  if (server_) server_->close();  // removes the socket file
  if (lockFd_ >= 0) ::close(lockFd_);
}

SingleInstance::Result SingleInstance::Start() {
  // Without O_CLOEXEC a program started from this one would inherit the descriptor and could keep
  // the lock after this process ends.
  lockFd_ = ::open(lockPath_.toLocal8Bit().constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lockFd_ < 0) return Result::Failed;
  if (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
    ::close(lockFd_);
    lockFd_ = -1;
    // Another process holds it, answering or not: this one is not the one instance.
    AskFirstToRaise();
    return Result::Another;
  }
  // The lock is ours: any socket file there is a crashed run's.
  QLocalServer::removeServer(socketPath_);
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  connect(server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* client = server_->nextPendingConnection()) {
      connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
      connect(client, &QLocalSocket::readyRead, this, [this, client] {
        if (client->readAll().contains("raise") && raiseRequested) raiseRequested();
        client->disconnectFromServer();
      });
    }
  });
  return server_->listen(socketPath_) ? Result::First : Result::Failed;
}

bool SingleInstance::AskFirstToRaise() {
  // The first instance may hold the lock a moment before it listens.
  QElapsedTimer waited;
  waited.start();
  // A try begun just before the 3000 ms are over still runs its own waits, up to 500 and 1000 ms.
  while (waited.elapsed() < 3000) {
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    if (socket.waitForConnected(500)) {
      socket.write(kRaise);
      const bool sent = socket.waitForBytesWritten(1000);
      socket.disconnectFromServer();
      if (sent) return true;
    }
    QThread::msleep(50);
  }
  return false;
}
