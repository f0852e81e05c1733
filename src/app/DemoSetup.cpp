#include "app/DemoSetup.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <string>
#include <string_view>
#include <utility>

#include "platform/QtSettingsStore.h"
#include "settings/Settings.h"

namespace {

constexpr const char* kMaps[] = {"demo-area.bmp", "demo-area.bmp.fix", "demo-centre.bmp",
                                 "demo-centre.bmp.fix"};
constexpr char kLandmarks[] = "Kurevo_LM.mm4";

// Replaces target with source (the landmarks start fresh with every demo).
bool CopyOver(const QString& source, const QString& target) {
  // QFile::copy refuses to overwrite, so the old file goes first. The result of the removal is
  // ignored because a missing target is normal.
  QFile::remove(target);
  return QFile::copy(source, target);
}

// Whether the two (small) files hold the same bytes: a copy kept as shipped by the last demo
// need not be made again (a copy is synced to the disk before it counts).
bool SameBytes(const QString& one, const QString& other) {
  QFile a(one), b(other);
  if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || a.size() != b.size()) {
    return false;
  }
  return a.readAll() == b.readAll();
}

}  // namespace

DemoSetup DemoSetup::Prepare(const QString& dataFolder) {
  DemoSetup demo;
  demo.root =
      QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + "/pkurevo/demo";
  demo.documents = demo.root + "/Documents";
  demo.settingsFile = demo.root + "/JEK/pKurevo.conf";
  const QString shipped = dataFolder + "/demo";
  demo.walkLog = shipped + "/walk.nmea";
  if (!QDir().mkpath(demo.documents) || !QDir().mkpath(demo.root + "/JEK")) {
    demo.error = "cannot make the demo folder " + demo.root;
    return demo;
  }
  for (const char* name : kMaps) {
    const QString target = demo.documents + "/" + name;
    if (QFile::exists(target) && QFile(target).size() == QFile(shipped + "/" + name).size()) {
      continue;
    }
    if (!CopyOver(shipped + "/" + name, target)) {
      demo.error = "cannot copy the demo map " + shipped + "/" + name;
      return demo;
    }
  }
  const QString landmarks = demo.documents + "/" + kLandmarks;
  if (!SameBytes(shipped + "/" + kLandmarks, landmarks) &&
      !CopyOver(shipped + "/" + kLandmarks, landmarks)) {
    demo.error = "cannot copy the demo landmarks " + shipped + "/" + kLandmarks;
    return demo;
  }
  if (!QFile::exists(demo.walkLog)) {
    demo.error = "the demo walk " + demo.walkLog + " is missing";
    return demo;
  }
  // Each write parses, rewrites and syncs the whole file: only what differs is written, so a
  // demo started again mostly finds its settings in place.
  QtSettingsStore settings(demo.settingsFile);
  for (const SettingDef& key :
       {setting::kAutoChoiceBmp, setting::kStartGps, setting::kRestoreBmp}) {
    if (ReadInt(settings, key) != 1) WriteInt(settings, key, 1);
  }
  const std::pair<const SettingDef&, std::u16string_view> texts[] = {
      {setting::kBmpFolder, u"\\My Documents\\"},
      {setting::kBmpLast, u"\\My Documents\\demo-area.bmp"}};
  for (const auto& [key, text] : texts) {
    if (ReadText(settings, key) != text) WriteText(settings, key, std::u16string(text));
  }
  return demo;
}
