// The window tests' main: one QApplication for the whole run, made after GoogleTest took its
// own arguments and taken down before the program ends, so Qt cleans up in its order.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Listing the tests needs no display (CTest lists them without the offscreen platform).
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
