#pragma once

#include <string>

#include "settings/SettingsStore.h"

// The program CommandSpeechOutput runs: the text setting SPEECH/COMMAND (one program, a path
// or a name in PATH) when it is set, else the shipped pkurevo-speak.
std::string SpeechProgram(const SettingsStore& store);

// The shipped pkurevo-speak: beside the running executable, in the installed bin folder, in
// the source tree (a program run from its build tree), else by name through PATH.
std::string ShippedSpeechHelper();
