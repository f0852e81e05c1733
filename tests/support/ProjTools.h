#pragma once

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/RunProgram.h"
#include "support/TempDir.h"

// PROJ's own command-line programs (proj-bin) as the references of the conversions: the
// full path of a program on $PATH, and cs2cs or geod run over a list of number pairs.
inline std::string ProgramOnPath(const std::string& program) {
  std::istringstream folders(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    const std::string path = folder + "/" + program;
    if (!folder.empty() && access(path.c_str(), X_OK) == 0) return path;
  }
  return program;
}

// Each input line's numbers as the program printed them (the first `columns` of them).
inline std::vector<std::vector<double>> RunProjTool(const std::string& program,
                                                    std::vector<std::string> args,
                                                    const std::vector<std::vector<double>>& in,
                                                    size_t columns) {
  TempDir dir;
  const std::string file = dir.File("in.txt");
  {
    std::ofstream out(file);
    out.precision(15);
    for (const auto& row : in) {
      for (size_t i = 0; i < row.size(); ++i) out << (i ? " " : "") << row[i];
      out << '\n';
    }
  }
  args.push_back(file);
  const ProgramResult result = RunProgram(ProgramOnPath(program), args);
  std::vector<std::vector<double>> values;
  if (result.exitCode != 0) return values;
  std::istringstream lines(result.out);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::vector<double> row(columns);
    for (double& v : row) fields >> v;
    if (fields.fail()) return {};
    values.push_back(row);
  }
  return values;
}

// cs2cs from one CRS to another, the axes in the authorities' order, 6 decimals.
inline std::vector<std::vector<double>> Cs2cs(const std::string& from, const std::string& to,
                                              const std::vector<std::vector<double>>& in) {
  return RunProjTool("cs2cs", {"-f", "%.9f", from, to}, in, 2);
}
