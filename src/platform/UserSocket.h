#pragma once

#include <string>
#include <string_view>

// Unix-domain stream sockets that only the user's own processes reach: the socket file is
// the user's alone (rwx------, as the one-instance socket always was), and both ends check
// the other's credentials (SO_PEERCRED), so a socket or a client of another user — a name
// planted in a shared temporary folder — is refused. Plain POSIX, file descriptors with
// close-on-exec; the caller closes what it is given.
class UserSocket {
 public:
  // Listens at path, replacing a socket file left there (the caller makes sure no live
  // listener of its own is there, e.g. by a lock). Non-blocking. -1 on failure.
  static int Listen(const std::string& path);
  // The next waiting connection of a listener, non-blocking; -1 when none waits. A client
  // of another user is closed unanswered and the next one taken.
  static int Accept(int listener);
  // Connects to the listener at path and sends bytes whole, each step waiting at most
  // timeoutMs; false when nobody listens there, when the listener is another user's, or
  // when the bytes could not all be sent.
  static bool Send(const std::string& path, std::string_view bytes, int timeoutMs);
  // Whether the process at the other end of fd runs as this process's user.
  static bool PeerIsThisUser(int fd);
};
