// What the one instance takes from its socket: a whole message is heard, one cut short or
// far too long asks for nothing, and the instance keeps listening after either; and the lock
// it takes only when it is the user's own file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "AppTestSupport.h"
#include "app/SingleInstance.h"
#include "base/FileIo.h"
#include "platform/UserSocket.h"
#include "support/TempDir.h"

namespace {

// An instance whose socket folder is folder.
std::unique_ptr<SingleInstance> InstanceIn(const std::string& folder) {
  const char* before = std::getenv("XDG_RUNTIME_DIR");
  const std::string saved = before ? before : "";
  ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
  auto instance = std::make_unique<SingleInstance>();
  if (before) {
    ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
  } else {
    ::unsetenv("XDG_RUNTIME_DIR");
  }
  return instance;
}

}  // namespace

TEST(SingleInstance, HearsWholeMessagesAndNothingOfOnesCutShortOrTooLong) {
  TestApplication();
  TempDir dir;
  const std::unique_ptr<SingleInstance> first = InstanceIn(dir.path());
  SingleInstance& instance = *first;
  ASSERT_EQ(instance.Start(), SingleInstance::Result::First);
  const std::string path = instance.socketPath().toStdString();
  int raised = 0;
  QStringList handed;
  instance.raiseRequested = [&] { ++raised; };
  instance.filesHanded = [&](const QStringList& files) { handed += files; };

  struct Case {
    const char* name;
    std::string bytes;
    bool heard;
    QStringList files;
  };
  const Case cases[] = {
      {"raise alone", "raise\n", true, {}},
      {"files then raise",
       "open %2Fa%20b.mmm\nopen %2Fc.bmp\nraise\n",
       true,
       {"/a b.mmm", "/c.bmp"}},
      {"cut short before raise", "open %2Fcut.mmm\n", false, {}},
      {"cut short inside raise", "open %2Fcut.mmm\nrai", false, {}},
      {"beyond a mebibyte", std::string(1 << 20, 'x') + "\nraise\n", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    raised = 0;
    handed.clear();
    // From a thread of its own: a long message fills the socket while this loop reads it.
    std::thread sender([&] { UserSocket::Send(path, c.bytes, 1000); });
    EXPECT_EQ(ProcessUntil([&] { return raised > 0; }, c.heard ? 5000 : 300), c.heard);
    sender.join();
    EXPECT_EQ(handed, c.files);
    // Still listening: the next start is heard.
    if (!c.heard) {
      ASSERT_TRUE(UserSocket::Send(path, "open %2Fnext\nraise\n", 1000));
      ASSERT_TRUE(ProcessUntil([&] { return raised > 0; }));
      EXPECT_EQ(handed, QStringList{"/next"});
    }
  }
}

// A lock that is not this user's own file — a link, a folder, another user's file, as could be
// planted in a shared temporary folder — is not taken: the program runs alone and hands
// nothing to anyone.
TEST(SingleInstance, ALockThatIsNotTheUsersOwnFileIsNotTaken) {
  TestApplication();
  struct Case {
    const char* name;
    std::function<void(const std::string& lock, const std::string& other)> plant;
    bool needsRoot;
  };
  const Case cases[] = {
      {"a link to a file of the user's",
       [](const std::string& lock, const std::string& other) {
         WriteFileText(other, "");
         ASSERT_EQ(::symlink(other.c_str(), lock.c_str()), 0);
       },
       false},
      {"a folder", [](const std::string& lock, const std::string&) { ::mkdir(lock.c_str(), 0700); },
       false},
      {"another user's file",
       [](const std::string& lock, const std::string&) {
         WriteFileText(lock, "");
         ASSERT_EQ(::chown(lock.c_str(), 65534, 65534), 0);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needsRoot && ::geteuid() != 0) continue;
    TempDir dir;
    const std::unique_ptr<SingleInstance> instance = InstanceIn(dir.path());
    const std::string lock = instance->socketPath().toStdString() + ".lock";
    c.plant(lock, dir.File("other"));
    EXPECT_EQ(instance->Start(), SingleInstance::Result::Failed);
    EXPECT_FALSE(FileExists(instance->socketPath().toStdString()));
  }
}
