#include "platform/QtSettingsStore.h"

namespace {

QString Key(const std::string& section, const std::string& entry) {
  return QString::fromStdString(section) + QLatin1Char('/') + QString::fromStdString(entry);
}

}  // namespace

QtSettingsStore::QtSettingsStore()
    : settings_(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                            QStringLiteral("JEK"), QStringLiteral("pKurevo"))) {}

QtSettingsStore::QtSettingsStore(const QString& path)
    : settings_(std::make_unique<QSettings>(path, QSettings::IniFormat)) {}

QString QtSettingsStore::fileName() const { return settings_->fileName(); }

int32_t QtSettingsStore::ReadSettingInt(const std::string& section, const std::string& entry,
                                        int32_t def) const {
  std::lock_guard<std::mutex> guard(lock_);
  QVariant value = settings_->value(Key(section, entry));
  if (!value.isValid()) return def;
  bool ok = false;
  // Stored as text in the INI file; anything that is not a 32-bit integer reads as missing.
  qlonglong number = value.toString().trimmed().toLongLong(&ok);
  if (!ok || number < INT32_MIN || number > INT32_MAX) return def;
  return static_cast<int32_t>(number);
}

std::u16string QtSettingsStore::ReadSettingText(const std::string& section,
                                                const std::string& entry,
                                                const std::u16string& def) const {
  std::lock_guard<std::mutex> guard(lock_);
  QVariant value = settings_->value(Key(section, entry));
  if (!value.isValid() || !value.canConvert<QString>()) return def;
  return value.toString().toStdU16String();
}

bool QtSettingsStore::WriteSettingInt(const std::string& section, const std::string& entry,
                                      int32_t value) {
  std::lock_guard<std::mutex> guard(lock_);
  settings_->setValue(Key(section, entry), static_cast<int>(value));
  settings_->sync();
  return settings_->status() == QSettings::NoError;
}

bool QtSettingsStore::WriteSettingText(const std::string& section, const std::string& entry,
                                       const std::u16string& value) {
  std::lock_guard<std::mutex> guard(lock_);
  settings_->setValue(Key(section, entry), QString::fromStdU16String(value));
  settings_->sync();
  return settings_->status() == QSettings::NoError;
}
