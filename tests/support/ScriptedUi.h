#pragma once

#include <deque>
#include <string>
#include <vector>

#include "base/Ui.h"

// A Ui whose message boxes answer from a script and are recorded for the test to check.
class ScriptedUi : public Ui {
 public:
  struct Shown {
    std::u16string text;
    std::u16string caption;
    MessageButtons buttons;
    MessageIcon icon;
  };

  MessageResult MessageBox(const std::u16string& text, const std::u16string& caption,
                           MessageButtons buttons, MessageIcon icon) override {
    shown.push_back({text, caption, buttons, icon});
    if (answers.empty())
      return buttons == MessageButtons::Ok ? MessageResult::Ok : MessageResult::Cancel;
    MessageResult answer = answers.front();
    answers.pop_front();
    return answer;
  }

  std::deque<MessageResult> answers;  // answers in order; when empty: Ok, else Cancel
  std::vector<Shown> shown;
};
