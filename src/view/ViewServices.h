#pragma once

#include "alarms/ShellOpener.h"
#include "alarms/SoundPlayer.h"
#include "alarms/SpeechOutput.h"
#include "alarms/SystemSound.h"
#include "alarms/VoiceRecorder.h"
#include "base/Clock.h"
#include "base/DeviceFolders.h"
#include "base/PowerControl.h"
#include "base/Ui.h"
#include "dialogs/DialogHost.h"
#include "gps/ReceiverWorker.h"
#include "maps/SurfaceAllocator.h"
#include "render/DrawingContext.h"
#include "settings/SettingsStore.h"
#include "view/MapLoads.h"
#include "view/ViewEvents.h"
#include "view/ViewWindow.h"

// What the view is built on. Everything must outlive the view.
struct ViewServices {
  SettingsStore& settings;
  Ui& ui;
  DialogHost& dialogs;
  DrawingContextFactory& drawing;  // the platform's drawing on surface memory
  ViewWindow& window;
  const Clock& clock;
  SoundPlayer& sound;     // for the speech worker's thread
  SpeechOutput& speech;   // the same
  DeviceFolders folders;  // where the map catalogue finds device paths
  // Where the receiver's sentences come from; empty: the serial port that COMM/PORT names.
  ReceiverWorker::ChannelFactory receiverChannel = {};
  // The machine's power; none: nothing is kept awake or scheduled.
  PowerControl* power = nullptr;
  // Makes the map's surface; none: DibSurface::Create.
  SurfaceAllocator* mapSurfaces = nullptr;
  // Told what the periodic work did; none: nobody is.
  ViewEvents* events = nullptr;
  // The landmark passes, menus and the editor: what opens file references, what plays
  // sound files on the user-interface thread, the voice recorder and the desktop's sound setting.
  // Left null (headless runs), nothing opens, plays or records and the sound setting is unknown.
  ShellOpener* shell = nullptr;
  SoundPlayer* uiSound = nullptr;
  VoiceRecorder* recorder = nullptr;
  SystemSound* systemSound = nullptr;
  // Where map pictures are read; none: on the calling thread, each load ending before it
  // returns.
  MapLoads* mapLoads = nullptr;
};
