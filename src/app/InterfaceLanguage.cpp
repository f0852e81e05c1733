#include "app/InterfaceLanguage.h"

#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>
#include <QTranslator>
#include <span>

#include "app/QtTranslations.h"
#include "base/UiText.h"

namespace {

constexpr char kContext[] = "pKurevo";

// Texts the core composes around names, numbers and reasons; each part is translated in
// turn. Earlier forms are tried first, so the most general ones stand last.
const char* const kComposedForms[] = {
    // The status panels.
    QT_TRANSLATE_NOOP("pKurevo", "受信中 %1"),
    QT_TRANSLATE_NOOP("pKurevo", "受信なし %1"),
    QT_TRANSLATE_NOOP("pKurevo", "%1年%2月%3日 %4時%5分%6秒"),
    QT_TRANSLATE_NOOP("pKurevo", "緯度 %1度%2分%3秒"),
    QT_TRANSLATE_NOOP("pKurevo", "経度 %1度%2分%3秒"),
    QT_TRANSLATE_NOOP("pKurevo", "緯度 %1度%2分"),
    QT_TRANSLATE_NOOP("pKurevo", "経度 %1度%2分"),
    QT_TRANSLATE_NOOP("pKurevo", "緯度 %1度"),
    QT_TRANSLATE_NOOP("pKurevo", "経度 %1度"),
    QT_TRANSLATE_NOOP("pKurevo", "JGD2011 %1系 X %2"),
    QT_TRANSLATE_NOOP("pKurevo", "高度 %1M  速度：%2km/h  方向:%3"),
    QT_TRANSLATE_NOOP("pKurevo", "不正な文を破棄: %1"),
    // Menu items made for the moment.
    QT_TRANSLATE_NOOP("pKurevo", "%1% 拡大中"),
    QT_TRANSLATE_NOOP("pKurevo", "%1% 縮小中"),
    QT_TRANSLATE_NOOP("pKurevo", "範囲%1-%2/%3"),
    QT_TRANSLATE_NOOP("pKurevo", "%1月%2日%3時%4分"),
    QT_TRANSLATE_NOOP("pKurevo", "%1の編集"),
    QT_TRANSLATE_NOOP("pKurevo", "%1を開く"),
    QT_TRANSLATE_NOOP("pKurevo", "%1 - Kurevo"),
    // Dialogs.
    QT_TRANSLATE_NOOP("pKurevo", "件数:%1"),
    QT_TRANSLATE_NOOP("pKurevo", "緯度 %1"),
    QT_TRANSLATE_NOOP("pKurevo", "経度 %1"),
    QT_TRANSLATE_NOOP("pKurevo", "%1 から %2 までの整数を入力してください。"),
    QT_TRANSLATE_NOOP("pKurevo", "%1 の変更を登録しますか"),
    QT_TRANSLATE_NOOP("pKurevo", "%1 を削除しますか"),
    QT_TRANSLATE_NOOP("pKurevo", "%1 ★ファイルがありません"),
    QT_TRANSLATE_NOOP("pKurevo", "区間 %1 (%2 点)"),
    QT_TRANSLATE_NOOP("pKurevo", "%1  標高 %2  速度 %3  %4"),
    // Messages about files.
    QT_TRANSLATE_NOOP("pKurevo", "ファイル %1 を開けません。"),
    QT_TRANSLATE_NOOP("pKurevo", "ファイル %1 を保存できません。"),
    QT_TRANSLATE_NOOP("pKurevo", "ファイル %1 を読み込めません。"),
    QT_TRANSLATE_NOOP("pKurevo", "ファイル %1 に書き込めません。"),
    QT_TRANSLATE_NOOP("pKurevo", "ファイル %1 は軌跡データ(.mmm)ではなくGPXファイルです。"),
    QT_TRANSLATE_NOOP("pKurevo", "%1 への変更を保存しますか?"),
    QT_TRANSLATE_NOOP("pKurevo", "目印ファイル %1 が壊れているため読み込めませんでした。"),
    QT_TRANSLATE_NOOP("pKurevo", "%1 と同一経緯度の目印[%2]がありました。"),
    QT_TRANSLATE_NOOP("pKurevo", "%1件追加しました"),
    QT_TRANSLATE_NOOP("pKurevo", "前回の地図 %1 を読み取れません（%2）。"),
    QT_TRANSLATE_NOOP("pKurevo", "横:%1->%2"),
    QT_TRANSLATE_NOOP("pKurevo", "縦:%1->%2"),
    QT_TRANSLATE_NOOP("pKurevo", "保存されなかった軌跡の記録 %1 は復元できません。"),
    QT_TRANSLATE_NOOP("pKurevo", "記録は %1 に残してあります。"),
    QT_TRANSLATE_NOOP("pKurevo",
                      "前回保存されなかった軌跡（%1点、%2 まで）があります。復元しますか？"),
    QT_TRANSLATE_NOOP("pKurevo", "保存されなかった軌跡をファイル %1 に残しました。"),
    // The reasons files give.
    QT_TRANSLATE_NOOP("pKurevo", "%1点目の緯度が地球上の値ではありません"),
    QT_TRANSLATE_NOOP("pKurevo", "%1点目の経度が地球上の値ではありません"),
    QT_TRANSLATE_NOOP("pKurevo", "大きさが%1バイトあります (軌跡データは96004バイト)"),
    QT_TRANSLATE_NOOP("pKurevo", "大きさが%1バイトしかありません (軌跡データは96004バイト)"),
    QT_TRANSLATE_NOOP("pKurevo", "点の数が%1で、0から3000の間にありません"),
    QT_TRANSLATE_NOOP("pKurevo", "軌跡データではありません: %1"),
    QT_TRANSLATE_NOOP("pKurevo", "エラー番号 %1"),
    // Positions in the chosen coordinate form, and why a typed one is refused.
    QT_TRANSLATE_NOOP("pKurevo", "%1度%2分%3秒 %4度%5分%6秒"),
    QT_TRANSLATE_NOOP("pKurevo", "%1度%2分 %3度%4分"),
    QT_TRANSLATE_NOOP("pKurevo", "%1系 X=%2 Y=%3"),
    QT_TRANSLATE_NOOP("pKurevo", "数値が正しくありません：%1"),
    QT_TRANSLATE_NOOP("pKurevo", "この区画は緯度帯%1にありません。"),
    QT_TRANSLATE_NOOP("pKurevo", "北の値が緯度帯%1に合いません。"),
    // The ruler's summary; one leg reads in the singular.
    QT_TRANSLATE_NOOP("pKurevo", "合計 %1（1区間）"),
    QT_TRANSLATE_NOOP("pKurevo", "合計 %1（%2区間）"),
    QT_TRANSLATE_NOOP("pKurevo", "区間 %1  方位 %2"),
    QT_TRANSLATE_NOOP("pKurevo", "始点まで %1"),
    // Long tracks, partly read GPX files and the map chooser.
    QT_TRANSLATE_NOOP("pKurevo",
                      "軌跡が %1 点あります。.mmm には最後の 3000 点だけ保存できます。GPX "
                      "で保存しますか？"),
    QT_TRANSLATE_NOOP("pKurevo", "位置の読めない点: %1点"),
    QT_TRANSLATE_NOOP("pKurevo", "読めない高度・時刻: %1個"),
    QT_TRANSLATE_NOOP("pKurevo", "すべての地図 (%1);;Bitmap (%2);;地理参照付きの地図 (%3)"),
    QT_TRANSLATE_NOOP("pKurevo", "（%1・%2）"),
    // A path with its reason, and a reason closing a sentence.
    QT_TRANSLATE_NOOP("pKurevo", "%1（%2）"),
    QT_TRANSLATE_NOOP("pKurevo", "%1。"),
    // A track file zone the system's tzdata does not know.
    QT_TRANSLATE_NOOP(
        "pKurevo",
        "軌跡ファイルの時間帯 %1 が見つかりません。このコンピューターの時間帯を使います。"),
};

// The libraries' and the system's English reasons, which the Japanese interface shows in
// Japanese: file errors with the C library's text, and what the GPX reader found.
const char* const kLibraryForms[] = {
    QT_TRANSLATE_NOOP("pKurevo", "cannot open %1: %2"),
    QT_TRANSLATE_NOOP("pKurevo", "cannot read %1: larger than %2 bytes"),
    QT_TRANSLATE_NOOP("pKurevo", "cannot read %1: is a folder"),
    QT_TRANSLATE_NOOP("pKurevo", "cannot read %1: not a regular file"),
    QT_TRANSLATE_NOOP("pKurevo", "cannot read %1: %2"),
    QT_TRANSLATE_NOOP("pKurevo", "cannot create %1: %2"),
    QT_TRANSLATE_NOOP("pKurevo", "cannot write %1: %2"),
    QT_TRANSLATE_NOOP("pKurevo", "cannot replace %1: %2"),
    QT_TRANSLATE_NOOP("pKurevo", "cannot make the new file durable in its folder: %1: %2"),
    QT_TRANSLATE_NOOP("pKurevo", "not a GPX file: the XML is damaged (%1 at byte %2)"),
    QT_TRANSLATE_NOOP("pKurevo", "not a GPX file: its root element is <%1>"),
    QT_TRANSLATE_NOOP("pKurevo", "track point %1 has no valid lat and lon"),
    QT_TRANSLATE_NOOP("pKurevo", "track point %1 has a lat or lon off the earth"),
    QT_TRANSLATE_NOOP("pKurevo", "track point %1 has an invalid <ele>"),
    QT_TRANSLATE_NOOP("pKurevo", "track point %1 has an invalid <time>"),
    QT_TRANSLATE_NOOP("pKurevo", "waypoint %1 has no valid lat and lon"),
    QT_TRANSLATE_NOOP("pKurevo", "waypoint %1 has an invalid <time>"),
    QT_TRANSLATE_NOOP("pKurevo", "waypoint %1 has an invalid %2"),
    // A reason after the file's path.
    QT_TRANSLATE_NOOP("pKurevo", "%1: %2"),
};

struct Form {
  QRegularExpression pattern;
  const char* source;
  QStringList literals;  // the texts around the markers, one more than the parts
};

// "%1" and on become lazy captures between the form's literal parts. A part never spans
// lines: a text of several lines is matched whole or taken line by line.
std::vector<Form> FormsOf(std::span<const char* const> sources) {
  std::vector<Form> all;
  static const QRegularExpression marker(QStringLiteral("%\\d"));
  for (const char* source : sources) {
    const QString text = QString::fromUtf8(source);
    QString pattern = QStringLiteral("^");
    QStringList literals;
    qsizetype at = 0;
    for (auto m = marker.globalMatch(text); m.hasNext();) {
      const QRegularExpressionMatch found = m.next();
      literals << text.mid(at, found.capturedStart() - at);
      pattern += QRegularExpression::escape(literals.back());
      pattern += QStringLiteral("(.+?)");
      at = found.capturedEnd();
    }
    literals << text.mid(at);
    pattern += QRegularExpression::escape(literals.back()) + QStringLiteral("$");
    all.push_back({QRegularExpression(pattern), source, literals});
  }
  return all;
}

// Whether the text has the form's literal parts in their order with room for a part between
// each two: a text without them cannot match, and most texts (every menu's) match no form, so
// the forms' expressions are neither compiled nor run for them.
bool HasLiterals(const Form& form, QStringView text) {
  const QStringList& literals = form.literals;
  if (literals.size() == 1) return text == literals.front();
  if (!text.startsWith(literals.front()) || !text.endsWith(literals.back())) return false;
  qsizetype at = literals.front().size() + 1;
  for (qsizetype i = 1; i + 1 < literals.size(); ++i) {
    at = text.indexOf(literals[i], at);
    if (at < 0) return false;
    at += literals[i].size() + 1;
  }
  return at <= text.size() - literals.back().size();
}

bool MayMatch(const Form& form, const QString& text) {
  // "$" matches before a last line break as well as at the end.
  return HasLiterals(form, text) ||
         (text.endsWith(u'\n') && HasLiterals(form, QStringView(text).chopped(1)));
}

struct Installed {
  InterfaceLanguage language = InterfaceLanguage::Japanese;
  QTranslator* program = nullptr;
  QTranslator* qt = nullptr;
};

Installed& Current() {
  static Installed installed;
  return installed;
}

bool Exact(const QString& text, const char* disambiguation, QString& result) {
  const QByteArray source = text.toUtf8();
  result = QCoreApplication::translate(kContext, source.constData(), disambiguation);
  return result != text;
}

QString Translate(const QString& text, int depth, const char* disambiguation = nullptr);

// The program's Japanese forms under English, the libraries' English ones under Japanese.
const std::vector<Form>& Forms(InterfaceLanguage language) {
  static const std::vector<Form> japanese = FormsOf(kComposedForms);
  static const std::vector<Form> english = FormsOf(kLibraryForms);
  return language == InterfaceLanguage::English ? japanese : english;
}

bool Composed(const QString& text, int depth, QString& result) {
  for (const Form& form : Forms(Current().language)) {
    if (!MayMatch(form, text)) continue;
    const QRegularExpressionMatch match = form.pattern.match(text);
    if (!match.hasMatch()) continue;
    const QString translation = QCoreApplication::translate(kContext, form.source);
    QStringList parts;
    for (int i = 1; i <= match.lastCapturedIndex(); ++i) {
      parts << Translate(match.captured(i), depth + 1);
    }
    // One pass over the markers, so that a part holding "%2" stays as it is.
    static const QRegularExpression marker(QStringLiteral("%(\\d)"));
    QString out;
    qsizetype at = 0;
    for (auto m = marker.globalMatch(translation); m.hasNext();) {
      const QRegularExpressionMatch found = m.next();
      const int index = found.captured(1).toInt() - 1;
      out += translation.mid(at, found.capturedStart() - at);
      out += index >= 0 && index < parts.size() ? parts[index] : found.captured(0);
      at = found.capturedEnd();
    }
    result = out + translation.mid(at);
    return true;
  }
  return false;
}

QString Translate(const QString& text, int depth, const char* disambiguation) {
  if (text.isEmpty() || depth > 4) return text;
  QString result;
  if (Exact(text, disambiguation, result) || Composed(text, depth, result)) return result;
  if (text.contains(u'\n')) {
    QStringList lines = text.split(u'\n');
    for (QString& line : lines) line = Translate(line, depth + 1);
    return lines.join(u'\n');
  }
  return text;
}

QTranslator* LoadProgramTranslation(QCoreApplication& application, const char* name) {
  auto* translator = new QTranslator(&application);
  if (!translator->load(QStringLiteral(":/i18n/") + QLatin1String(name)) ||
      !QCoreApplication::installTranslator(translator)) {
    delete translator;
    return nullptr;
  }
  return translator;
}

}  // namespace

InterfaceLanguage ChooseInterfaceLanguage(int32_t setting, const QString& localeName) {
  if (setting == 1) return InterfaceLanguage::Japanese;
  if (setting == 2) return InterfaceLanguage::English;
  const QString name = localeName.trimmed();
  if (name.isEmpty() || name == QStringLiteral("C") || name.startsWith(QStringLiteral("C.")) ||
      name == QStringLiteral("POSIX") || name.startsWith(QStringLiteral("ja"))) {
    return InterfaceLanguage::Japanese;
  }
  return InterfaceLanguage::English;
}

QString LocaleNameOfEnvironment() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const QString value = qEnvironmentVariable(name);
    if (!value.isEmpty()) return value;
  }
  return QStringLiteral("C");
}

bool InstallInterfaceLanguage(QCoreApplication& application, InterfaceLanguage language) {
  RemoveInterfaceLanguage();
  Installed& installed = Current();
  if (language == InterfaceLanguage::Japanese) {
    installed.qt = InstallQtTranslations(application);
    installed.program = LoadProgramTranslation(application, "pkurevo_ja");
    return true;
  }
  installed.program = LoadProgramTranslation(application, "pkurevo_en");
  if (!installed.program) {
    installed.qt = InstallQtTranslations(application);
    installed.program = LoadProgramTranslation(application, "pkurevo_ja");
    return false;
  }
  installed.language = InterfaceLanguage::English;
  SetUiTextTranslation([](std::u16string_view text, const char* disambiguation) {
    return Translated(text, disambiguation).toStdU16String();
  });
  return true;
}

void RemoveInterfaceLanguage() {
  Installed& installed = Current();
  for (QTranslator* translator : {installed.program, installed.qt}) {
    if (!translator) continue;
    QCoreApplication::removeTranslator(translator);
    delete translator;
  }
  installed = Installed{};
  SetUiTextTranslation(nullptr);
}

InterfaceLanguage CurrentInterfaceLanguage() { return Current().language; }

QString Translated(std::u16string_view japanese, const char* disambiguation) {
  const QString text = QString::fromUtf16(japanese.data(), static_cast<qsizetype>(japanese.size()));
  // Without a translation every text is the program's Japanese as written.
  if (!Current().program) return text;
  return Translate(text, 0, disambiguation);
}

std::vector<const char*> ComposedTextForms() {
  return {std::begin(kComposedForms), std::end(kComposedForms)};
}

std::vector<const char*> LibraryTextForms() {
  return {std::begin(kLibraryForms), std::end(kLibraryForms)};
}
