#include "platform/QtSettingsStore.h"

#include <QSettings>
#include <QStringList>

namespace {

QString Key(const std::string& section, const std::string& entry) {
  return QString::fromStdString(section) + QLatin1Char('/') + QString::fromStdString(entry);
}

QString UserSettingsPath() {
  // The native format on Linux is this same INI syntax; it names the file ".conf".
  return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("JEK"),
                   QStringLiteral("pKurevo"))
      .fileName();
}

}  // namespace

QtSettingsStore::QtSettingsStore() : path_(UserSettingsPath()) {}

QtSettingsStore::QtSettingsStore(const QString& path) : path_(path) {}

int32_t QtSettingsStore::ReadSettingInt(const std::string& section, const std::string& entry,
                                        int32_t def) const {
  std::lock_guard<std::mutex> guard(lock_);
  const QSettings settings(path_, QSettings::IniFormat);
  const QVariant value = settings.value(Key(section, entry));
  // On disk every value is text; a value written by this process may still be a number.
  // Anything that is not a 32-bit integer reads as missing.
  bool ok = false;
  qlonglong number = 0;
  switch (value.typeId()) {
    case QMetaType::QString:
      number = value.toString().trimmed().toLongLong(&ok);
      break;
    case QMetaType::Int:
    case QMetaType::LongLong:
      number = value.toLongLong(&ok);
      break;
    default:
      return def;
  }
  if (!ok || number < INT32_MIN || number > INT32_MAX) return def;
  return static_cast<int32_t>(number);
}

std::u16string QtSettingsStore::ReadSettingText(const std::string& section,
                                                const std::string& entry,
                                                const std::u16string& def) const {
  std::lock_guard<std::mutex> guard(lock_);
  const QSettings settings(path_, QSettings::IniFormat);
  const QVariant value = settings.value(Key(section, entry));
  if (!value.isValid()) return def;
  // A hand-edited "a, b" without quotes reads as a list: take it back as the text it was.
  if (value.typeId() == QMetaType::QStringList)
    return value.toStringList().join(QLatin1Char(',')).toStdU16String();
  if (value.typeId() != QMetaType::QString) return def;
  return value.toString().toStdU16String();
}

bool QtSettingsStore::WriteSettingInt(const std::string& section, const std::string& entry,
                                      int32_t value) {
  return Write(section, entry, QVariant(static_cast<int>(value)));
}

bool QtSettingsStore::WriteSettingText(const std::string& section, const std::string& entry,
                                       const std::u16string& value) {
  return Write(section, entry, QVariant(QString::fromStdU16String(value)));
}

bool QtSettingsStore::Write(const std::string& section, const std::string& entry,
                            const QVariant& value) {
  std::lock_guard<std::mutex> guard(lock_);
  QSettings settings(path_, QSettings::IniFormat);
  const QString key = Key(section, entry);
  // The value on disk already (the view writes the scroll position at every centring, the
  // same one again while the position stands still): nothing to rewrite and sync. A damaged
  // file is always rewritten.
  const QVariant stored = settings.value(key);
  if (settings.status() == QSettings::NoError &&
      (stored.typeId() == QMetaType::QString || stored.typeId() == QMetaType::Int) &&
      stored.toString() == value.toString()) {
    return true;
  }
  // A parse error of the old file is not a failure of this write; only access errors are.
  settings.setValue(key, value);
  settings.sync();
  return settings.status() != QSettings::AccessError;
}
