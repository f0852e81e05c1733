// The receiver worker on the byte source the program was started with.
#include "view/CMyKurevoView.h"

std::unique_ptr<ReceiverWorker> CMyKurevoView::NewReceiverWorker() const {
  if (receiverChannel_) return std::make_unique<ReceiverWorker>(settings_, receiverChannel_);
  return std::make_unique<ReceiverWorker>(settings_);
}
