// What the one instance takes from its socket: a whole message is heard, one cut short or
// far too long asks for nothing, and the instance keeps listening after either.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "AppTestSupport.h"
#include "app/SingleInstance.h"
#include "platform/UserSocket.h"
#include "support/TempDir.h"

TEST(SingleInstance, HearsWholeMessagesAndNothingOfOnesCutShortOrTooLong) {
  TestApplication();
  TempDir dir;
  const char* before = std::getenv("XDG_RUNTIME_DIR");
  const std::string saved = before ? before : "";
  ::setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
  SingleInstance instance;
  if (before) {
    ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
  } else {
    ::unsetenv("XDG_RUNTIME_DIR");
  }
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
