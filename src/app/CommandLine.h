#pragma once

#include <QStringList>
#include <optional>
#include <string>

// What the program was started with.
struct CommandLine {
  bool help = false;
  bool version = false;
  bool demo = false;
  double demoSpeed = 1.0;  // --demo-speed N: the demo walk N times faster
  std::string replay;      // --replay FILE[@SPEED]: a recorded log in place of the receiver
  std::string gpsd;        // --gpsd [HOST[:PORT]]: gpsd in place of the receiver
  bool useGpsd = false;
  std::string trackFile;  // the track to open instead of a new document
  std::string error;      // set when the arguments make no sense

  static CommandLine Parse(const QStringList& arguments);  // arguments without the program
};

// The texts of --help and --version.
std::string HelpText();
std::string VersionText();
