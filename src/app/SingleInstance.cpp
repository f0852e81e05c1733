#include "app/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <memory>

namespace {

constexpr char kRaise[] = "raise";
constexpr char kOpen[] = "open ";

QString SocketFolder() {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && QDir(runtime).exists()) return runtime;
  return QDir::tempPath();
}

}  // namespace

SingleInstance::SingleInstance() {
  const QString folder = SocketFolder();
  const bool own = folder != QDir::tempPath();
  const QString name =
      own ? QString(kName) : QString("%1-%2").arg(kName).arg(static_cast<qulonglong>(getuid()));
  socketPath_ = folder + "/" + name;
  lockPath_ = socketPath_ + ".lock";
}

SingleInstance::~SingleInstance() {
  if (server_) server_->close();  // removes the socket file
  if (lockFd_ >= 0) ::close(lockFd_);
}

SingleInstance::Result SingleInstance::Start(const QStringList& files) {
  lockFd_ = ::open(lockPath_.toLocal8Bit().constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lockFd_ < 0) return Result::Failed;
  if (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
    ::close(lockFd_);
    lockFd_ = -1;
    // Another process holds it, answering or not: this one is not the one instance.
    QByteArray message;
    for (const QString& file : files) {
      message += kOpen + QFileInfo(file).absoluteFilePath().toUtf8().toPercentEncoding() + "\n";
    }
    message += QByteArray(kRaise) + "\n";
    AskFirstToRaise(message);
    return Result::Another;
  }
  // The lock is ours: any socket file there is a crashed run's.
  QLocalServer::removeServer(socketPath_);
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  connect(server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* client = server_->nextPendingConnection()) {
      connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
      // The lines may come in pieces: they are gathered up to "raise", which ends them.
      auto pending = std::make_shared<QByteArray>();
      connect(client, &QLocalSocket::readyRead, this, [this, client, pending] {
        *pending += client->readAll();
        // Far beyond any list of names: not a start of this program.
        if (pending->size() > (1 << 20)) {
          pending->clear();
          client->abort();
          return;
        }
        const qsizetype end = pending->indexOf(QByteArray("\n") + kRaise + "\n");
        const bool alone = pending->startsWith(QByteArray(kRaise) + "\n");
        if (!alone && end < 0) return;
        const QByteArray lines = alone ? QByteArray() : pending->left(end + 1);
        pending->clear();
        client->disconnectFromServer();
        Received(lines);
      });
    }
  });
  return server_->listen(socketPath_) ? Result::First : Result::Failed;
}

void SingleInstance::Received(const QByteArray& lines) {
  QStringList files;
  for (const QByteArray& line : lines.split('\n')) {
    if (line.startsWith(kOpen)) {
      files << QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(sizeof kOpen - 1)));
    }
  }
  if (raiseRequested) raiseRequested();
  if (!files.isEmpty() && filesHanded) filesHanded(files);
}

bool SingleInstance::AskFirstToRaise(const QByteArray& message) {
  // The first instance may hold the lock a moment before it listens.
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 3000) {
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    if (socket.waitForConnected(500)) {
      socket.write(message);
      const bool sent = socket.waitForBytesWritten(1000);
      socket.disconnectFromServer();
      if (sent) return true;
    }
    QThread::msleep(50);
  }
  return false;
}
