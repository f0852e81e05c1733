#pragma once

// Sets a baud rate that has no B<rate> constant (14400, 56000) on an open tty. Kept apart
// because the kernel's termios2 header cannot share a file with <termios.h>.
bool SetCustomSerialSpeed(int fd, int baud);
