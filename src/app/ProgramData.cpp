/*
 * The first candidate that exists as a directory wins, in canonical form without ".." or symbolic
 * links; if none exists, the install path is returned unchecked, so the result may name a missing
 * folder.
 */
#include "app/ProgramData.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#ifndef PK_INSTALL_DATADIR
#define PK_INSTALL_DATADIR "/usr/local/share/pkurevo"
#endif
#ifndef PK_BUILD_DATADIR
#define PK_BUILD_DATADIR ""
#endif

QString ProgramDataFolder() {
  const QString besideProgram =
      QDir(QCoreApplication::applicationDirPath()).absoluteFilePath("../share/pkurevo");
  const QString candidates[] = {besideProgram, QString(PK_BUILD_DATADIR),
                                QString(PK_INSTALL_DATADIR)};
  for (const QString& folder : candidates) {
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) return QDir(folder).canonicalPath();
  }
  return QString(PK_INSTALL_DATADIR);
}
