/*
 * Reads the tty's settings, swaps in a numeric rate and writes them back.
 */
#include "gps/SerialSpeed.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

bool SetCustomSerialSpeed(int fd, int baud) {
  struct termios2 settings {};
  if (ioctl(fd, TCGETS2, &settings) != 0) return false;
  // Old speed bits left in would combine with BOTHER into another code.
  settings.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
  settings.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
  settings.c_ispeed = static_cast<speed_t>(baud);
  settings.c_ospeed = static_cast<speed_t>(baud);
  return ioctl(fd, TCSETS2, &settings) == 0;
}
