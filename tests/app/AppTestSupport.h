#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "app/CMyKurevoApp.h"
#include "support/TempDir.h"

// The one QApplication of the test program (offscreen platform, set by CTest), made by its
// main.
QApplication& TestApplication();

// Runs events until done() or the deadline; returns done().
bool ProcessUntil(const std::function<bool()>& done, int deadlineMs = 5000);

// Acts on the next modal dialog (message box, file chooser, a dialog widget) once it shows:
// call before the command that opens it.
void OnNextModal(std::function<void(QWidget*)> act);

// Chooses path in a file chooser and closes it as its OK button does. The chooser's
// file-system model fills on a thread of its own, so the name is read back until it has
// arrived; the chooser's own second look at it (accept()) is left out, since on a loaded
// machine it may stop at a message box of its own that nobody answers.
void AcceptChooser(QFileDialog* chooser, const std::string& path);

// How many pixels of the map widget's viewport, as it paints now, differ from the core's
// back buffer (-1 when the sizes differ or there is no buffer).
int PixelsUnlikeTheBackBuffer(CMyKurevoApp& app);

// The real main window on a temporary documents and settings folder.
class AppFixture {
 public:
  AppFixture();
  ~AppFixture();

  // Builds and starts the application (settings written before are seen by it).
  CMyKurevoApp& Start(const std::string& trackFile = "");

  std::string SettingsFile() const { return temp.File("config/JEK/pKurevo.conf"); }
  std::string Documents() const { return temp.File("Documents"); }
  // The serial devices the about box finds: none until a test makes them.
  std::string DeviceRoot() const { return temp.File("dev"); }
  // A track file of n points in the temporary folder, ten seconds and a few metres apart.
  std::string TrackFileOf(const std::string& name, int32_t n);

  TempDir temp;
  // The recording journal's folder for the next Start; empty: none, as by default.
  std::string journalFolder;
  // Whether the next Start is one with nothing on its command line (the first steps offer).
  bool offerFirstSteps = false;
  std::unique_ptr<QtSettingsStore> settings;  // the same file the application uses
  std::unique_ptr<CMyKurevoApp> app;
};
