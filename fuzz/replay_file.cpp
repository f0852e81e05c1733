// A recorded log of any content replayed as fast as it is read: every cycle hands out at most
// one line, bounded in length, and the replay reaches the end of the file.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "gps/ReceiverState.h"
#include "gps/ReplaySource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int fd = memfd_create("replay", MFD_CLOEXEC);
  if (fd < 0) return 0;
  size_t done = 0;
  while (done < size) {
    const ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  {
    ReplaySource source("/proc/self/fd/" + std::to_string(fd), 0.0, false);
    source.Open();
    if (!source.IsOpen()) abort();
    static ReceiverState state;
    uint8_t bytes[ReplaySource::kMaxLine + 2];
    // One line per two calls at most, each line at least one byte of the file.
    for (size_t cycle = 0; cycle < 2 * size + 4 && !source.AtEnd(); ++cycle) {
      const int32_t n = source.Available();
      if (n > static_cast<int32_t>(sizeof bytes)) abort();
      if (n > 0) source.Read(bytes, n);
    }
    if (!source.AtEnd()) abort();
    // And through the decoder once more from the start.
    source.Close();
    source.Open();
    for (int cycle = 0; cycle < 64 && !source.AtEnd(); ++cycle) {
      state.FillText(source);
      state.DecodeNextSentence();
    }
  }
  close(fd);
  return 0;
}
