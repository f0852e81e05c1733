#pragma once

#include <string>

// What the core asks of the user interface. The Qt window implements it; tests use a
// scripted fake that answers message boxes from a list.

enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageIcon { None, Information, Warning, Error, Question };
enum class MessageResult { Ok, Cancel, Yes, No };

class Ui {
 public:
  virtual ~Ui() = default;
  // A modal message box with the given buttons; returns the button pressed.
  virtual MessageResult MessageBox(const std::u16string& text, const std::u16string& caption,
                                   MessageButtons buttons, MessageIcon icon) = 0;
};
