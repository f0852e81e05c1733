#pragma once

#include "gps/ReceiverWorker.h"

class CMyKurevoView;
class CommandTable;
class SettingsStore;
class Ui;

// The receiver's commands: "GPS開始" starts and stops it with the view's three timers, and the
// about box's "レシーバ初期化" initialises it.
class ReceiverCommands {
 public:
  // Registers the handlers into table; everything must outlive the commands. An empty
  // channel factory opens what COMM/RECEIVER chose, by default the serial port that
  // COMM/PORT names.
  ReceiverCommands(CMyKurevoView& view, CommandTable& table, SettingsStore& settings, Ui& ui,
                   ReceiverWorker::ChannelFactory channel);
  ReceiverCommands(const ReceiverCommands&) = delete;
  ReceiverCommands& operator=(const ReceiverCommands&) = delete;

 private:
  // Started with its three timers when stopped, stopped with them when running; then a full
  // redraw.
  void StartStopReceiver();
  // The receiver's initialisation, or a message while it is stopped.
  void InitialiseReceiver();

  CMyKurevoView& view_;
  SettingsStore& settings_;
  Ui& ui_;
  const ReceiverWorker::ChannelFactory channel_;
};
