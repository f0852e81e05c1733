#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <cstdlib>
#include <string>

#include "app/DemoSetup.h"
#include "support/TempDir.h"

namespace {

class DemoSetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache) savedCache_ = cache;
    hadCache_ = cache != nullptr;
    setenv("XDG_CACHE_HOME", dir_.File("cache").c_str(), 1);
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dir_.File("data/demo"))));
    for (const char* name : {"demo-area.bmp", "demo-area.bmp.fix", "demo-centre.bmp",
                             "demo-centre.bmp.fix", "walk.nmea"}) {
      WriteFileText(dir_.File("data/demo/") + name, std::string("shipped ") + name);
    }
    WriteFileText(dir_.File("data/demo/Kurevo_LM.mm4"), kShipped);
  }
  void TearDown() override {
    if (hadCache_) {
      setenv("XDG_CACHE_HOME", savedCache_.c_str(), 1);
    } else {
      unsetenv("XDG_CACHE_HOME");
    }
  }

  DemoSetup Prepare() { return DemoSetup::Prepare(QString::fromStdString(dir_.File("data"))); }

  static constexpr char kShipped[] = "landmarks as shipped";
  TempDir dir_;
  std::string savedCache_;
  bool hadCache_ = false;
};

// Every demo starts with the shipped landmarks: a copy the last demo changed is replaced, and
// one left as shipped is kept as it is rather than copied (and synced) again.
TEST_F(DemoSetupTest, EveryDemoStartsWithTheShippedLandmarks) {
  const DemoSetup first = Prepare();
  ASSERT_TRUE(first.error.isEmpty()) << first.error.toStdString();
  const std::string landmarks = first.documents.toStdString() + "/Kurevo_LM.mm4";
  EXPECT_EQ(ReadFileText(landmarks), kShipped);

  ASSERT_TRUE(SetModifiedLongAgo(landmarks));
  ASSERT_TRUE(Prepare().error.isEmpty());
  EXPECT_EQ(ReadFileText(landmarks), kShipped);
  EXPECT_EQ(ModifiedSeconds(landmarks), kLongAgo);  // the same file, not made again

  const std::string changed[] = {
      std::string(kShipped) + " and one added",  // longer
      "landmarks AS shipped",                    // as long, other bytes
      "",                                        // emptied
  };
  for (const std::string& bytes : changed) {
    SCOPED_TRACE(bytes);
    WriteFileText(landmarks, bytes);
    ASSERT_TRUE(Prepare().error.isEmpty());
    EXPECT_EQ(ReadFileText(landmarks), kShipped);
  }
}

}  // namespace
