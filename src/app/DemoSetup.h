#pragma once

#include <QString>

// The demo's own world under the user's cache folder ($XDG_CACHE_HOME/pkurevo/demo): a
// documents folder with the demo maps and a fresh copy of the demo landmarks, and a settings
// file of its own, so the user's settings and landmarks are never touched.
struct DemoSetup {
  QString root;
  QString documents;
  QString settingsFile;
  QString walkLog;  // the recorded walk the receiver replays
  QString error;    // set when the demo data could not be put in place

  // Copies the shipped demo data (dataFolder/demo) into place and sets the demo's settings:
  // the first map restored at start, the receiver started at once, automatic map choice.
  static DemoSetup Prepare(const QString& dataFolder);
};
