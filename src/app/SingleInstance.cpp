#include "app/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QThread>
#include <cerrno>
#include <string_view>

#include "platform/UserSocket.h"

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
  // The temporary folder can be shared between users, so the user id keeps their files apart
  // there, as in "pKurevo_JEK_APP-1000".
  const bool own = folder != QDir::tempPath();
  const QString name =
      own ? QString(kName) : QString("%1-%2").arg(kName).arg(static_cast<qulonglong>(getuid()));
  socketPath_ = folder + "/" + name;
  lockPath_ = socketPath_ + ".lock";
}

struct SingleInstance::Client {
  QSocketNotifier* notifier = nullptr;
  QByteArray pending;  // the lines so far; they may come in pieces
};

SingleInstance::~SingleInstance() {
  while (!clients_.empty()) Drop(clients_.begin()->first);
  if (listenFd_ >= 0) {
    listening_->setEnabled(false);
    ::close(listenFd_);
    ::unlink(socketPath_.toLocal8Bit().constData());
  }
  if (lockFd_ >= 0) ::close(lockFd_);
}

SingleInstance::Result SingleInstance::Start(const QStringList& files) {
  // Never through a link, and never a file of another user's (one planted in a shared
  // temporary folder would make this start hand its files to that user).
  lockFd_ =
      ::open(lockPath_.toLocal8Bit().constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lockFd_ < 0) return Result::Failed;
  struct stat status {};
  if (::fstat(lockFd_, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid()) {
    ::close(lockFd_);
    lockFd_ = -1;
    return Result::Failed;
  }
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
  // The lock is ours: any socket file there is a crashed run's, and Listen replaces it.
  listenFd_ = UserSocket::Listen(socketPath_.toLocal8Bit().toStdString());
  if (listenFd_ < 0) return Result::Failed;
  listening_ = new QSocketNotifier(listenFd_, QSocketNotifier::Read, this);
  connect(listening_, &QSocketNotifier::activated, this, [this] { Accept(); });
  return Result::First;
}

void SingleInstance::Accept() {
  for (int fd; (fd = UserSocket::Accept(listenFd_)) >= 0;) {
    auto client = std::make_unique<Client>();
    client->notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(client->notifier, &QSocketNotifier::activated, this, [this, fd] { Read(fd); });
    clients_[fd] = std::move(client);
  }
}

void SingleInstance::Read(int fd) {
  const auto found = clients_.find(fd);
  if (found == clients_.end()) return;
  QByteArray& pending = found->second->pending;
  bool ended = false;
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (got <= 0) {
      ended = true;
      break;
    }
    pending.append(buffer, got);
    // Far beyond any list of names: not a start of this program.
    if (pending.size() > (1 << 20)) {
      Drop(fd);
      return;
    }
  }
  const qsizetype end = pending.indexOf(QByteArray("\n") + kRaise + "\n");
  const bool alone = pending.startsWith(QByteArray(kRaise) + "\n");
  if (!alone && end < 0) {
    // Ended before "raise": a start cut short asks for nothing.
    if (ended) Drop(fd);
    return;
  }
  const QByteArray lines = alone ? QByteArray() : pending.left(end + 1);
  Drop(fd);
  Received(lines);
}

void SingleInstance::Drop(int fd) {
  const auto found = clients_.find(fd);
  if (found == clients_.end()) return;
  // The notifier may be the one whose signal runs now.
  found->second->notifier->setEnabled(false);
  found->second->notifier->deleteLater();
  ::close(fd);
  clients_.erase(found);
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
  const std::string path = socketPath_.toLocal8Bit().toStdString();
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 3000) {
    if (UserSocket::Send(path, std::string_view(message.constData(), size_t(message.size())),
                         1000)) {
      return true;
    }
    QThread::msleep(50);
  }
  return false;
}
