// Serial ports: the "serialcontrolstring" text ("baud=9600 parity=N data=8 stop=1", with the
// optional "xon=on|off", "rts=on|off|hs", "dtr=on|off|hs", "octs=on|off", "idsr" and "odsr"
// words and "to=on|off") turned into terminal settings.
#pragma once

#include <termios.h>

// Applies the words of text over io; false for a word, value or combination the port cannot
// take (the settings are then unchanged).
bool QdSerialControlParse(const char *text, termios *io);
// Sets the port at fd raw with the text's settings and reads that return at once with what
// has arrived; false when the text or the port refuses.
bool QdSerialPortConfigure(int fd, const char *text);
