#pragma once

class CMyKurevoView;
class CommandTable;

// The display switches of "表示": map mode or the status panels ("軌跡表示", "衛星位置表示" with
// its three pages), the date label and the track's time labels.
class DisplayCommands {
 public:
  // Registers the handlers into table; view and table must outlive the commands.
  DisplayCommands(CMyKurevoView& view, CommandTable& table);
  DisplayCommands(const DisplayCommands&) = delete;
  DisplayCommands& operator=(const DisplayCommands&) = delete;

 private:
  CMyKurevoView& view_;
};
