#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/Ui.h"

// A Ui whose message boxes and file choosers answer from a script and are recorded for the
// test to check. Timers are recorded by id with their periods; a test fires them by hand.
class ScriptedUi : public Ui {
 public:
  struct Shown {
    std::u16string text;
    std::u16string caption;
    MessageButtons buttons;
    MessageIcon icon;
    std::optional<MessageResult> defaultButton;  // when not the first button
  };
  struct Popup {
    PopupMenu menu;
    int x, y;
  };

  MessageResult MessageBox(const std::u16string& text, const std::u16string& caption,
                           MessageButtons buttons, MessageIcon icon) override {
    shown.push_back({text, caption, buttons, icon, std::nullopt});
    if (whileShown) whileShown(shown.back());
    return Answer(buttons);
  }
  MessageResult MessageBoxWithDefault(const std::u16string& text, const std::u16string& caption,
                                      MessageButtons buttons, MessageIcon icon,
                                      MessageResult defaultButton) override {
    shown.push_back({text, caption, buttons, icon, defaultButton});
    if (whileShown) whileShown(shown.back());
    return Answer(buttons);
  }
  MessageResult Answer(MessageButtons buttons) {
    if (answers.empty())
      return buttons == MessageButtons::Ok ? MessageResult::Ok : MessageResult::Cancel;
    MessageResult answer = answers.front();
    answers.pop_front();
    return answer;
  }

  std::optional<std::u16string> ChooseFile(const FileChooserRequest& request) override {
    fileRequests.push_back(request);
    if (fileAnswers.empty()) return std::nullopt;
    std::optional<std::u16string> answer = fileAnswers.front();
    fileAnswers.pop_front();
    return answer;
  }

  void SetTimer(int id, int periodMs) override { timers[id] = periodMs; }
  void KillTimer(int id) override { timers.erase(id); }
  bool TimerRunning(int id) const override { return timers.count(id) != 0; }

  void BeginWaitCursor() override { ++waitCursorDepth, ++waitCursorShown; }
  void EndWaitCursor() override { --waitCursorDepth; }

  void ShowPopupMenu(PopupMenu menu, int x, int y) override { popups.push_back({menu, x, y}); }
  int TrackPopupMenu(const std::vector<MenuItem>& items, int, int) override {
    trackedMenus.push_back(items);
    if (menuAnswers.empty()) return 0;
    int answer = menuAnswers.front();
    menuAnswers.pop_front();
    return answer;
  }

  std::deque<MessageResult> answers;  // answers in order; when empty: Ok, else Cancel
  std::vector<Shown> shown;
  // Runs while a message box is open, as the timers of a real one's event loop do.
  std::function<void(const Shown&)> whileShown;
  std::deque<std::optional<std::u16string>> fileAnswers;  // when empty: cancelled
  std::vector<FileChooserRequest> fileRequests;
  std::map<int, int> timers;  // running timers: id -> period in ms
  int waitCursorDepth = 0;
  int waitCursorShown = 0;
  std::vector<Popup> popups;
  std::deque<int> menuAnswers;  // chosen command ids in order; when empty: none
  std::vector<std::vector<MenuItem>> trackedMenus;
};
