// The one-instance socket's plumbing: a socket only the user reaches, put in place of a
// crashed run's file, and the check of the other end's user from both sides.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include "base/FileIo.h"
#include "platform/UserSocket.h"
#include "support/TempDir.h"

namespace {

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
  }
  return names;
}

std::string ReadAll(int fd) {
  std::string text;
  char buffer[256];
  for (ssize_t got; (got = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT)) > 0;) {
    text.append(buffer, static_cast<size_t>(got));
  }
  return text;
}

constexpr uid_t kNobody = 65534;

// Runs body as another user in a child; its exit code, -1 when it did not end normally.
int AsAnotherUser(const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(100);
    ::_exit(body());
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace

TEST(UserSocket, TakesTheCrashedRunsPlaceAndOnlyTheUserReachesIt) {
  TempDir dir;
  const std::string path = dir.File("socket");
  EXPECT_FALSE(UserSocket::Send(path, "raise\n", 200));  // nobody listens yet
  WriteFileText(path, "left by a crash");
  const int listener = UserSocket::Listen(path);
  ASSERT_GE(listener, 0);
  struct stat status {};
  ASSERT_EQ(::stat(path.c_str(), &status), 0);
  EXPECT_TRUE(S_ISSOCK(status.st_mode));
  EXPECT_EQ(status.st_mode & 0777, 0700u);
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"socket"});  // nothing else left

  EXPECT_EQ(UserSocket::Accept(listener), -1);  // none waits
  ASSERT_TRUE(UserSocket::Send(path, "open %2Fa\nraise\n", 1000));
  const int client = UserSocket::Accept(listener);
  ASSERT_GE(client, 0);
  EXPECT_EQ(ReadAll(client), "open %2Fa\nraise\n");
  ::close(client);
  ::close(listener);
  // A name beyond what a socket address holds.
  EXPECT_EQ(UserSocket::Listen(dir.path() + "/" + std::string(120, 'x')), -1);
}

// Another user's process at either end is refused: a socket it planted in a shared folder
// is handed nothing, and its connection to the user's socket is closed unread.
TEST(UserSocket, RefusesTheOtherEndWhenItIsAnotherUsersProcess) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a process as another user";
  TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  const std::string theirs = dir.File("theirs");
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t listener = ::fork();
  if (listener == 0) {
    ::close(ready[0]);
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(100);
    const int fd = UserSocket::Listen(theirs);
    ::chmod(theirs.c_str(), 0777);
    const char done = fd >= 0 ? 'y' : 'n';
    if (::write(ready[1], &done, 1) != 1) ::_exit(101);
    ::pause();
    ::_exit(0);
  }
  ::close(ready[1]);
  char done = 0;
  ASSERT_EQ(::read(ready[0], &done, 1), 1);
  ::close(ready[0]);
  EXPECT_EQ(done, 'y');
  EXPECT_FALSE(UserSocket::Send(theirs, "open %2Fsecret\nraise\n", 1000));
  ::kill(listener, SIGKILL);
  ::waitpid(listener, nullptr, 0);

  const std::string ours = dir.File("ours");
  const int fd = UserSocket::Listen(ours);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::chmod(ours.c_str(), 0777), 0);  // as if it could be reached
  // Their connection (made by hand, sending at once) reaches the queue and is refused there.
  EXPECT_EQ(
      AsAnotherUser([&] {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        ours.copy(address.sun_path, sizeof address.sun_path - 1);
        const int client = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
          return 1;
        }
        return ::send(client, "raise\n", 6, MSG_NOSIGNAL) == 6 ? 0 : 2;
      }),
      0);
  EXPECT_EQ(UserSocket::Accept(fd), -1);
  ::close(fd);
}
