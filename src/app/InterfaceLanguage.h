// The interface's language: Japanese (the program's own texts as written) or English (a Qt
// Linguist translation keyed by the Japanese text).
#pragma once

#include <QString>
#include <cstdint>
#include <string_view>
#include <vector>

class QCoreApplication;

enum class InterfaceLanguage { Japanese, English };

// The language of the "表示言語" setting (0 automatic, 1 Japanese, 2 English); automatic
// follows the locale's name ("ja_JP.UTF-8", "en_GB", "C"): Japanese for Japanese, C and
// POSIX, as the device, English for any other.
InterfaceLanguage ChooseInterfaceLanguage(int32_t setting, const QString& localeName);
// The locale's name the desktop gives the messages: LC_ALL, LC_MESSAGES, then LANG.
QString LocaleNameOfEnvironment();

// Installs the language into `application` before any window is made: Qt's own Japanese
// dialogs and the libraries' reasons in Japanese for Japanese, the program's English texts
// (and the core's drawn texts through UiText) for English, where Qt's dialogs are its own
// English. False when the English
// translation could not be loaded; the interface then stays Japanese throughout.
bool InstallInterfaceLanguage(QCoreApplication& application, InterfaceLanguage language);
// Takes back what InstallInterfaceLanguage installed (tests switch between languages).
void RemoveInterfaceLanguage();
// The installed language.
InterfaceLanguage CurrentInterfaceLanguage();

// The interface's text for one of the program's Japanese texts. A whole text with a
// translation gets it; a text composed around names and numbers is matched against the
// composed forms (a form's parts translated in turn, so a file error's reason reads in
// English too); else each line on its own. A text without a translation (a user's name, a
// path) stays as it is. Under Japanese the program's texts stay as they are; only the
// libraries' English reasons in them read in Japanese. The disambiguation tells
// apart a text of two meanings ("表示": the menu, a landmark shown).
QString Translated(std::u16string_view japanese, const char* disambiguation = nullptr);

// The composed forms, "%1" and on standing for the parts: the translation test walks them.
// The program's Japanese ones, translated under English, and the libraries' English ones,
// translated under Japanese.
std::vector<const char*> ComposedTextForms();
std::vector<const char*> LibraryTextForms();
