#include "AppTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QThread>
#include <filesystem>
#include <vector>

#include "app/CMainFrame.h"
#include "app/MapWidget.h"
#include "data/TrackFile.h"
#include "view/CMyKurevoView.h"

QApplication& TestApplication() {
  // Made by the test program's main for the whole run.
  return *static_cast<QApplication*>(QCoreApplication::instance());
}

bool ProcessUntil(const std::function<bool()>& done, int deadlineMs) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > deadlineMs) return done();
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(2);
  }
  return true;
}

void OnNextModal(std::function<void(QWidget*)> act) {
  auto* poll = new QTimer(&TestApplication());
  auto started = std::make_shared<QElapsedTimer>();
  started->start();
  QObject::connect(poll, &QTimer::timeout, poll, [poll, act, started] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal && started->elapsed() < 10000) return;
    poll->stop();
    poll->deleteLater();
    if (modal) act(modal);
  });
  poll->start(10);
}

void AcceptChooser(QFileDialog* chooser, const std::string& path) {
  const QString file = QString::fromStdString(path);
  // selectFile leaves the name field alone while it has the focus, and the chooser takes the
  // focus whenever its window turns active; so the name is typed into the field, as a user
  // would, until the chooser reads it back (its file-system model fills on a thread of its
  // own and may select the initial file meanwhile).
  auto* name = chooser->findChild<QLineEdit*>("fileNameEdit");
  ProcessUntil([&] {
    chooser->selectFile(file);
    if (name) name->setText(QFileInfo(file).fileName());
    const QStringList chosen = chooser->selectedFiles();
    return !chosen.isEmpty() && chosen.front().startsWith(file);
  });
  static_cast<QDialog*>(chooser)->done(QDialog::Accepted);
}

AppFixture::AppFixture() {
  TestApplication();
  std::filesystem::create_directories(Documents());
  settings = std::make_unique<QtSettingsStore>(QString::fromStdString(SettingsFile()));
}

AppFixture::~AppFixture() {
  if (app) app->frame().canClose = nullptr;
  app.reset();
}

std::string AppFixture::TrackFileOf(const std::string& name, int32_t n) {
  std::vector<TrackPoint> points(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    auto& p = points[static_cast<size_t>(i)];
    p.time = 1715475600 + 10 * i;
    p.latitude = 128400.0 + 3 * i;
    p.longitude = 503100.0 + 5 * i;
  }
  const std::string path = temp.File(name);
  EXPECT_TRUE(WriteTrackFile(path, n, points));
  return path;
}

CMyKurevoApp& AppFixture::Start(const std::string& trackFile) {
  AppOptions options;
  options.settingsFile = QString::fromStdString(SettingsFile());
  options.folders = DeviceFolders{Documents(), temp.path()};
  options.trackFile = trackFile;
  options.journalFolder = journalFolder;
  options.silent = true;
  options.deviceRoot = DeviceRoot();
  options.offerFirstSteps = offerFirstSteps;
  app = std::make_unique<CMyKurevoApp>(std::move(options));
  return *app;
}

int PixelsUnlikeTheBackBuffer(CMyKurevoApp& app) {
  MapWidget* map = app.frame().mapWidget();
  map->viewport()->repaint();
  // Read as grabbed: a conversion of the whole picture would run on Qt's thread pool.
  const QImage shown = map->viewport()->grab().toImage();
  const DibSurface& buffer = app.view().backBuffer;
  if (!buffer.IsValid() || shown.width() != buffer.width() || shown.height() != buffer.height()) {
    return -1;
  }
  const ImageView memory = buffer.View();
  int differing = 0;
  for (int y = 0; y < shown.height(); ++y) {
    const uint8_t* row = memory.bits + static_cast<ptrdiff_t>(y) * memory.stride;
    for (int x = 0; x < shown.width(); ++x) {
      const QRgb pixel = shown.pixel(x, y);
      const uint8_t* bgr = row + 3 * x;
      differing += qBlue(pixel) != bgr[0] || qGreen(pixel) != bgr[1] || qRed(pixel) != bgr[2];
    }
  }
  return differing;
}
