// The floor the program's start and close are measured against (scripts/stall-cost): a bare
// Qt widget that reads a picture and paints it, then closes itself. It prints
//   painted MS   from the process's start (PKUREVO_STALL_T0, nanoseconds of the real-time
//                clock as `date +%s%N` prints them, taken just before the start) to the
//                first paint
//   close MS     from the close to the exit
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

int64_t RealTimeNs() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

int64_t closeAskedNs = 0;

void PrintClose() {
  if (closeAskedNs) std::printf("close %.3f\n", (RealTimeNs() - closeAskedNs) / 1e6);
  std::fflush(stdout);
}

class PictureWidget final : public QWidget {
 public:
  explicit PictureWidget(const QString& path) : picture_(path) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.drawImage(0, 0, picture_);
    if (painted_) return;
    painted_ = true;
    const char* t0 = std::getenv("PKUREVO_STALL_T0");
    if (t0) std::printf("painted %.3f\n", (RealTimeNs() - std::atoll(t0)) / 1e6);
    std::fflush(stdout);
    QTimer::singleShot(0, this, [this] {
      closeAskedNs = RealTimeNs();
      close();
    });
  }

 private:
  QImage picture_;
  bool painted_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bare_picture PICTURE\n");
    return 2;
  }
  std::atexit(PrintClose);
  QApplication application(argc, argv);
  PictureWidget widget(QString::fromLocal8Bit(argv[1]));
  widget.resize(480, 640);
  widget.show();
  return application.exec();
}
