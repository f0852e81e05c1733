// Qt's own dialogs read in Japanese beside the program's Japanese texts.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>

#include "app/QtTranslations.h"

namespace {

// Installs Qt's Japanese translation for one test at a time and reads the button texts of a
// message box and a file dialog. SetUp skips the test where Qt's translation file is not
// installed, and TearDown takes the translator out again, since it acts on the whole application.
class QtTranslationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const QString qm = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_ja.qm";
    if (!QFile::exists(qm))
      GTEST_SKIP() << qm.toStdString() << " is absent (qt6-translations-l10n)";
    translator_ = InstallQtTranslations(*QCoreApplication::instance());
  }
  // The other window tests run in the untranslated Qt.
  void TearDown() override {
    // TearDown runs even when SetUp has skipped the test; the pointer is still null then.
    if (!translator_) return;
    QCoreApplication::removeTranslator(translator_);
    delete translator_;
  }
  QTranslator* translator_ = nullptr;
};

TEST_F(QtTranslationsTest, StandardButtonsReadInJapanese) {
  ASSERT_NE(translator_, nullptr);
  QMessageBox box(QMessageBox::Question, "pKurevo", "?",
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QString::fromUtf8("キャンセル"));
  EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QString::fromUtf8("はい(&Y)"));
  EXPECT_EQ(box.button(QMessageBox::No)->text(), QString::fromUtf8("いいえ(&N)"));
}

TEST_F(QtTranslationsTest, FileChooserReadsInJapanese) {
  ASSERT_NE(translator_, nullptr);
  QFileDialog chooser;
  // Only Qt's own dialog is built from widgets, so only there can the button box be found as a
  // child.
  chooser.setOption(QFileDialog::DontUseNativeDialog);
  auto* buttons = chooser.findChild<QDialogButtonBox*>();
  ASSERT_NE(buttons, nullptr);
  ASSERT_NE(buttons->button(QDialogButtonBox::Cancel), nullptr);
  EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), QString::fromUtf8("キャンセル"));
}

}  // namespace
