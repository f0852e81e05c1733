#pragma once

#include <QApplication>

// The window thread's stalls, for scripts that measure them (scripts/stall-cost). With the
// environment variable PKUREVO_STALL_LOG naming a file, every turn of the event loop that
// kept the thread busy for PKUREVO_STALL_MS milliseconds or more (default 8; 0 logs every
// turn) is written there as a line
//   turn AT_MS BUSY_MS WORK
// AT_MS counted from the process's start, WORK the slowest event of the turn (its type and
// receiver). Beside them, once each:
//   window-painted AT_MS  the map widget's first paint (turns before it are the start-up's)
//   map-painted AT_MS   the first paint that showed a map
//   close-accepted AT_MS  the close accepted (turns after it are the close's)
//   close MS            from the accepted close (the save question answered) to the exit,
//                       after main's objects are gone
// The process's start is PKUREVO_STALL_T0 (nanoseconds of the real-time clock, as
// `date +%s%N` prints them just before the program is started) when given, else the
// kernel's start time of the process (in its clock ticks).
// Without the variable nothing is measured and every call returns at once.
class StallLog {
 public:
  // The application's event delivery, timed when the log is on.
  class Application final : public QApplication {
   public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
  };

  // After the application object exists: opens the log and follows the event loop's turns.
  static void Install();
  // A paint of the map widget, and one that showed a map (the first of each counts).
  static void WindowPainted();
  static void MapPainted();
  // The main window accepted its close.
  static void CloseAccepted();
  // At the exit (Install registers it): writes the close time and closes the log.
  static void Ended();
};
