// The serial control text in terminal settings. Words are "key=value" separated by spaces;
// keys and values compare caselessly.
#include "platform/linux-system/serial_port.h"

#include <strings.h>

#include <cstdlib>
#include <string>

namespace {

// Turns a text of key=value words into termios changes and puts them on an open port.
// QdSerialPortConfigure fetches the port's current settings, makes them raw, has
// QdSerialControlParse apply the text and writes the outcome back. The parser hands each word to
// ApplyWord, which looks up or checks the value and edits the settings. Words take effect from
// left to right, so a later word can override an earlier one.
speed_t SpeedForBaud(long baud) {
  static const struct {
    long baud;
    speed_t speed;
  } kSpeeds[] = {{110, B110},       {300, B300},       {600, B600},       {1200, B1200},
                 {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},
                 {38400, B38400},   {57600, B57600},   {115200, B115200}, {230400, B230400},
                 {460800, B460800}, {921600, B921600}};
  for (const auto &row : kSpeeds)
    if (row.baud == baud) return row.speed;
  // B0 doubles as the "no such speed" mark, on which ApplyWord refuses the word.
  return B0;
}

bool ParseOnOff(const std::string &value, bool *r_on) {
  if (strcasecmp(value.c_str(), "on") == 0) {
    *r_on = true;
    return true;
  }
  if (strcasecmp(value.c_str(), "off") == 0) {
    *r_on = false;
    return true;
  }
  return false;
}

bool ApplyWord(const std::string &key, const std::string &value, termios *io) {
  const char *k = key.c_str(), *v = value.c_str();
  bool on = false;
  if (strcasecmp(k, "baud") == 0) {
    char *end = nullptr;
    long baud = strtol(v, &end, 10);
    // Two digits name the old abbreviations ("96" for 9600).
    if (end != v && *end == '\0' && baud > 0 && baud < 100) baud *= 100;
    // The number must fill the whole value, so "9600x" and an empty value give B0. "12" has become
    // 1200 and is found; "19" has become 1900 and is refused.
    speed_t speed = end != v && *end == '\0' ? SpeedForBaud(baud) : B0;
    if (speed == B0) return false;
    cfsetispeed(io, speed);
    cfsetospeed(io, speed);
    return true;
  }
  if (strcasecmp(k, "parity") == 0) {
    // Clearing all three bits first keeps an earlier parity from mixing with the new one. With
    // CMSPAR the parity bit is fixed: mark with PARODD, space without.
    io->c_cflag &= ~tcflag_t(PARENB | PARODD | CMSPAR);
    switch (value.size() == 1 ? (v[0] | 0x20) : 0) {
      case 'n': return true;
      case 'e': io->c_cflag |= PARENB; return true;
      case 'o': io->c_cflag |= PARENB | PARODD; return true;
      case 'm': io->c_cflag |= PARENB | PARODD | CMSPAR; return true;
      case 's': io->c_cflag |= PARENB | CMSPAR; return true;
      default: return false;
    }
  }
  if (strcasecmp(k, "data") == 0) {
    static const tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
    if (value.size() != 1 || v[0] < '5' || v[0] > '8') return false;
    // The size is a multi-bit field, so the old value is masked out first; "8" picks index 3, CS8.
    io->c_cflag = (io->c_cflag & ~tcflag_t(CSIZE)) | kSizes[v[0] - '5'];
    return true;
  }
  if (strcasecmp(k, "stop") == 0) {
    if (value == "1") io->c_cflag &= ~tcflag_t(CSTOPB);
    else if (value == "2") io->c_cflag |= CSTOPB;
    else return false;  // 1.5 stop bits do not exist here
    return true;
  }
  if (strcasecmp(k, "xon") == 0) {
    if (!ParseOnOff(value, &on)) return false;
    if (on) io->c_iflag |= IXON | IXOFF;
    else io->c_iflag &= ~tcflag_t(IXON | IXOFF);
    return true;
  }
  if (strcasecmp(k, "rts") == 0 || strcasecmp(k, "octs") == 0) {
    // Hardware handshake is the one flow control the terminal settings name.
    bool hardware = strcasecmp(v, "hs") == 0;
    if (!hardware && !ParseOnOff(value, &on)) return false;
    if (hardware || (on && strcasecmp(k, "octs") == 0)) io->c_cflag |= CRTSCTS;
    else io->c_cflag &= ~tcflag_t(CRTSCTS);
    return true;
  }
  // The modem lines the terminal settings cannot steer are accepted as they stand.
  if (strcasecmp(k, "dtr") == 0) return strcasecmp(v, "hs") == 0 || ParseOnOff(value, &on);
  if (strcasecmp(k, "idsr") == 0 || strcasecmp(k, "odsr") == 0 || strcasecmp(k, "to") == 0)
    return ParseOnOff(value, &on);
  return false;
}

}  // namespace

bool QdSerialControlParse(const char *text, termios *io) {
  // Words edit a copy, so a bad word after good ones leaves the caller's settings alone. Null or
  // blank text succeeds and changes nothing.
  termios result = *io;
  std::string rest = text != nullptr ? text : "";
  size_t at = 0;
  while (at < rest.size()) {
    size_t start = rest.find_first_not_of(" \t", at);
    if (start == std::string::npos) break;
    size_t end = rest.find_first_of(" \t", start);
    if (end == std::string::npos) end = rest.size();
    std::string word = rest.substr(start, end - start);
    size_t equals = word.find('=');
    if (equals == std::string::npos || equals == 0 ||
        !ApplyWord(word.substr(0, equals), word.substr(equals + 1), &result))
      return false;
    at = end;
  }
  *io = result;
  return true;
}

bool QdSerialPortConfigure(int fd, const char *text) {
  termios io;
  if (tcgetattr(fd, &io) != 0) return false;
  // Raw mode must come before the text: cfmakeraw turns parity off and sets 8 data bits, which
  // would undo the caller's words.
  cfmakeraw(&io);
  io.c_cflag |= CLOCAL | CREAD;
  if (!QdSerialControlParse(text, &io)) return false;
  // A read returns at once with what has arrived.
  io.c_cc[VMIN] = 0;
  io.c_cc[VTIME] = 0;
  return tcsetattr(fd, TCSANOW, &io) == 0;
}
