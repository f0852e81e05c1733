// Qt's own texts (standard dialogs' buttons, context menus) in the interface's language.
#pragma once

class QCoreApplication;
class QTranslator;

// Installs Qt's Japanese translation into `application` and gives it (owned by the
// application); null when the platform lacks it, and the dialogs then read in English.
// Called before any window is made, so every window is made in it.
QTranslator* InstallQtTranslations(QCoreApplication& application);
