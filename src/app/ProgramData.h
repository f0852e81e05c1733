#pragma once

#include <QString>

// The program's shipped data (share/pkurevo: sounds, demo): beside the installed program
// (PREFIX/bin/../share/pkurevo), else in the build tree the program was built in, else in the
// configured install prefix.
QString ProgramDataFolder();
