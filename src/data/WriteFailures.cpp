/*
 * Lists the files whose writing fails and sees that each new failure is shown once. Failed enters
 * a new path in failing_, where it stays until Written takes it off, and in untold_, a queue of
 * messages still to show that the outermost Failed call works off. AskBeforeClosing goes by
 * failing_ alone.
 */
#include "data/WriteFailures.h"

#include <algorithm>

#include "base/FileIo.h"
#include "base/Text.h"
#include "data/LandmarkExchange.h"

std::u16string WriteFailures::FailureMessage(const std::string& path, int errnum) {
  return u"ファイル " + Utf16FromUtf8(path) + u" に書き込めません。\n" + FileErrorReason(errnum) +
         u"。\n書き込めるようになるまで繰り返し試みます。";
}

void WriteFailures::Failed(const std::string& path, int errnum) {
  auto known = std::find_if(failing_.begin(), failing_.end(),
                            [&](const Failure& f) { return f.path == path; });
  if (known != failing_.end()) {
    // Later tries update the cause for the closing question without another message.
    known->errnum = errnum;
    return;
  }
  failing_.push_back({path, errnum});
  // Failures met while quiet wait here too, until the next new failure is told or the closing
  // question clears them.
  untold_.push_back({path, errnum});
  // A timer that fires while the message is open (the track recording) may fail too: its
  // message follows this one instead of stacking on it.
  if (telling_ || quiet_) return;
  telling_ = true;
  while (!untold_.empty()) {
    // Copied and taken off before the box opens, because Failed and Written may change untold_
    // while it is open.
    const Failure failure = untold_.front();
    untold_.erase(untold_.begin());
    ui_.MessageBox(FailureMessage(failure.path, failure.errnum), kMessageCaption,
                   MessageButtons::Ok, MessageIcon::Warning);
  }
  telling_ = false;
}

void WriteFailures::Written(const std::string& path) {
  auto same = [&](const Failure& f) { return f.path == path; };
  std::erase_if(failing_, same);
  // A file that recovers while another's message is open needs no message any more.
  std::erase_if(untold_, same);
}

bool WriteFailures::Failing(const std::string& path) const {
  return std::any_of(failing_.begin(), failing_.end(),
                     [&](const Failure& f) { return f.path == path; });
}

std::u16string WriteFailures::ClosingQuestion() const {
  std::u16string text = u"次のファイルに書き込めていません。\n";
  for (const Failure& f : failing_) {
    text += Utf16FromUtf8(f.path) + u"（" + FileErrorReason(f.errnum) + u"）\n";
  }
  return text + u"このまま終了すると、書き込めなかった記録は失われます。終了しますか?";
}

bool WriteFailures::AskBeforeClosing() {
  if (failing_.empty()) return true;
  untold_.clear();  // the question names them all
  return ui_.MessageBoxWithDefault(ClosingQuestion(), kMessageCaption, MessageButtons::YesNo,
                                   MessageIcon::Warning, MessageResult::No) == MessageResult::Yes;
}
