// SVG path data: a scanner over 8-bit text that hands each command with its numbers to a
// builder drawing into a graphics path, and the writer that walks a path back into text.
// Numbers are read and written without the locale, which the GTK start-up sets from the
// environment: only SVG's decimal grammar is read, never "inf", "nan" or hexadecimal forms.
#include <math.h>

#include <charconv>
#include <cmath>

#include "vm/canvas/canvas_path.h"

namespace {

struct CommandSpec {
  char letter;
  uint8_t code, count;
};

const CommandSpec kCommands[] = {
    {'M', 0, 2},  {'m', 1, 2},  {'Z', 18, 0}, {'z', 18, 0}, {'L', 2, 2},
    {'l', 3, 2},  {'H', 4, 1},  {'h', 5, 1},  {'V', 6, 1},  {'v', 7, 1},
    {'C', 8, 6},  {'c', 9, 6},  {'S', 10, 4}, {'s', 11, 4}, {'Q', 12, 4},
    {'q', 13, 4}, {'T', 14, 2}, {'t', 15, 2}, {'A', 16, 7}, {'a', 17, 7},
};

constexpr uint8_t kClose = 18;

const CommandSpec *FindCommand(char letter) {
  for (const CommandSpec &spec : kCommands)
    if (spec.letter == letter) return &spec;
  return nullptr;
}

uint8_t CountOf(uint8_t code) {
  for (const CommandSpec &spec : kCommands)
    if (spec.code == code) return spec.count;
  return 0;
}

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

class Scanner {
 public:
  Scanner(const char *text, size_t length) : text_(text), length_(length) {}
  bool AtEnd() const { return offset_ >= length_; }
  char Peek() const { return text_[offset_]; }
  void Step() { offset_++; }
  size_t Offset() const { return offset_; }
  void SkipSpace() {
    while (!AtEnd() && IsSpace(Peek())) Step();
  }
  // A sign, digits with an optional fraction (at least one digit), and an exponent when digits
  // follow its letter; false, with the position unchanged, when no number starts here or it
  // does not fit a finite float.
  bool ReadNumber(float *r_number) {
    size_t at = offset_;
    while (at < length_ && IsSpace(text_[at])) at++;
    const size_t start = at;
    if (at < length_ && (text_[at] == '+' || text_[at] == '-')) at++;
    size_t digits = 0;
    while (at < length_ && IsDigit(text_[at])) at++, digits++;
    if (at < length_ && text_[at] == '.') {
      at++;
      while (at < length_ && IsDigit(text_[at])) at++, digits++;
    }
    if (digits == 0) return false;
    if (at < length_ && (text_[at] == 'e' || text_[at] == 'E')) {
      size_t exponent = at + 1;
      if (exponent < length_ && (text_[exponent] == '+' || text_[exponent] == '-')) exponent++;
      if (exponent < length_ && IsDigit(text_[exponent])) {
        while (exponent < length_ && IsDigit(text_[exponent])) exponent++;
        at = exponent;
      }
    }
    // from_chars takes no plus sign.
    const char *first = text_ + start + (text_[start] == '+' ? 1 : 0);
    double value;
    const auto [end, error] = std::from_chars(first, text_ + at, value);
    if (error != std::errc() || end != text_ + at) return false;
    const float narrowed = static_cast<float>(value);
    if (!isfinite(narrowed)) return false;
    *r_number = narrowed;
    offset_ = at;
    return true;
  }

 private:
  const char *text_;
  size_t length_;
  size_t offset_ = 0;
};

// The builder: the command's numbers applied to the path with the current and control points.
class Builder {
 public:
  explicit Builder(QdGPathRef path) : path_(path) {}

  bool Apply(uint8_t code, const float *n) {
    const bool relative = code != kClose && (code & 1) != 0;
    auto at = [&](float x, float y) {
      return relative ? QdGPoint{x + current_.x, y + current_.y} : QdGPoint{x, y};
    };
    switch (code & ~1u) {
      case 0:
        current_ = start_ = at(n[0], n[1]);
        QdGPathMoveTo(path_, current_);
        break;
      case 2:
        current_ = at(n[0], n[1]);
        QdGPathLineTo(path_, current_);
        break;
      case 4:
        current_ = {relative ? n[0] + current_.x : n[0], current_.y};
        QdGPathLineTo(path_, current_);
        break;
      case 6:
        current_ = {current_.x, relative ? n[0] + current_.y : n[0]};
        QdGPathLineTo(path_, current_);
        break;
      case 8:
        Cubic(at(n[0], n[1]), at(n[2], n[3]), at(n[4], n[5]));
        break;
      case 10:
        Cubic(previous_ >= 8 && previous_ <= 11 ? Reflected() : current_, at(n[0], n[1]),
              at(n[2], n[3]));
        break;
      case 12:
        Quadratic(at(n[0], n[1]), at(n[2], n[3]));
        break;
      case 14:
        Quadratic(previous_ >= 12 && previous_ <= 15 ? Reflected() : current_, at(n[0], n[1]));
        break;
      case 16: {
        // A flag is set by any number but 0, not-a-number included.
        const QdGPoint end = at(n[5], n[6]);
        QdGPathArcTo(path_, {n[0], n[1]}, n[2], n[3] != 0, n[4] != 0, end);
        current_ = end;
        break;
      }
      default:
        QdGPathCloseSubpath(path_);
        current_ = start_;
        break;
    }
    previous_ = code;
    return QdGPathIsValid(path_);
  }

 private:
  QdGPoint Reflected() const { return {2 * current_.x - control_.x, 2 * current_.y - control_.y}; }
  void Cubic(QdGPoint first, QdGPoint second, QdGPoint end) {
    QdGPathCubicTo(path_, first, second, end);
    control_ = second;
    current_ = end;
  }
  void Quadratic(QdGPoint control, QdGPoint end) {
    QdGPathQuadraticTo(path_, control, end);
    control_ = control;
    current_ = end;
  }

  QdGPathRef path_;
  QdGPoint start_{0, 0}, current_{0, 0}, control_{0, 0};
  int previous_ = -1;
};

bool Fail(const char *reason, const Scanner &scanner, QdCanvasPathDataError *r_error) {
  r_error->reason = reason;
  r_error->position = scanner.Offset() + 1;
  return false;
}

// The writer keeps the current point as reading the written text gives it back, so that a
// segment the rounding to six decimals makes zero-length is left out, as walking the path read
// back leaves it out; writing what was read then gives the same text again.
struct Writer {
  std::string *text;
  uint32_t last = kQdGPathCommandEnd;
  QdGPoint current{0, 0};
};

struct Coordinate {
  char chars[64];
  size_t length;
  float value;  // as the reader reads the chars back
};

Coordinate Format(float value) {
  Coordinate c;
  const auto [end, error] =
      std::to_chars(c.chars, c.chars + sizeof c.chars, value, std::chars_format::fixed, 6);
  c.length = error == std::errc() ? size_t(end - c.chars) : 0;
  double read = 0;
  std::from_chars(c.chars, c.chars + c.length, read);
  c.value = static_cast<float>(read);
  return c;
}

bool Same(QdGPoint p, QdGPoint q) {
  return p.x == q.x && p.y == q.y;
}

bool WriteElement(void *context, uint32_t command, const QdGPoint *points, uint32_t count) {
  static const char kLetters[] = {0, 'M', 'L', 'C', 'Q', 'Z'};
  auto &writer = *static_cast<Writer *>(context);
  if (command == kQdGPathCommandEnd || command > kQdGPathCommandCloseSubpath) return true;
  Coordinate xy[3][2];
  QdGPoint rounded[3];
  for (uint32_t i = 0; i < count && i < 3; i++) {
    xy[i][0] = Format(points[i].x);
    xy[i][1] = Format(points[i].y);
    rounded[i] = {xy[i][0].value, xy[i][1].value};
  }
  bool degenerate = command != kQdGPathCommandMoveTo && count > 0;
  for (uint32_t i = 0; i < count && degenerate; i++) degenerate = Same(rounded[i], writer.current);
  if (count > 0) writer.current = rounded[count - 1];
  if (degenerate) return true;
  bool first = false;
  if (command != writer.last || command == kQdGPathCommandMoveTo) {
    writer.text->push_back(kLetters[command]);
    first = true;
  }
  writer.last = command;
  for (uint32_t i = 0; i < count; i++)
    for (const Coordinate &c : xy[i]) {
      if (!first && c.chars[0] != '-') writer.text->push_back(' ');
      writer.text->append(c.chars, c.length);
      first = false;
    }
  return true;
}

// Stops the walk at the first point outside the float range.
bool PointsAreFinite(void *, uint32_t, const QdGPoint *points, uint32_t count) {
  for (uint32_t i = 0; i < count; i++)
    if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y)) return false;
  return true;
}

}  // namespace

bool QdCanvasPathDataRead(const char *text, size_t length, QdGPathRef path,
                          QdCanvasPathDataError *r_error) {
  Scanner scanner(text, length);
  Builder builder(path);
  int code = -1;
  while (!scanner.AtEnd()) {
    scanner.SkipSpace();
    const CommandSpec *spec = scanner.AtEnd() ? nullptr : FindCommand(scanner.Peek());
    if (spec != nullptr) scanner.Step();
    if (code < 0) {
      if (spec == nullptr || spec->code > 1)
        return Fail("Path must begin with moveto command", scanner, r_error);
      code = spec->code;
    } else if (spec != nullptr) {
      code = spec->code;
    } else if (code == 0 || code == 1) {
      code += 2;  // numbers after a moveto draw lines of the same form
    } else if (code == kClose) {
      return Fail("Path command character expected", scanner, r_error);
    }
    float numbers[7];
    const uint8_t count = CountOf(uint8_t(code));
    for (uint8_t i = 0; i < count; i++) {
      if (!scanner.ReadNumber(&numbers[i])) return Fail("Expected number value", scanner, r_error);
      scanner.SkipSpace();
      if (!scanner.AtEnd() && scanner.Peek() == ',') scanner.Step();
      scanner.SkipSpace();
    }
    if (!builder.Apply(uint8_t(code), numbers)) return false;
    scanner.SkipSpace();
  }
  // An arc over huge radii can give curve points beyond the float range, which no text can
  // give back: such a path is refused as a number out of range is.
  if (!QdGPathIterate(path, PointsAreFinite, nullptr))
    return Fail("Expected number value", scanner, r_error);
  return true;
}

bool QdCanvasPathDataWrite(QdGPathRef path, std::string *r_text) {
  r_text->clear();
  Writer writer{r_text};
  return QdGPathIterate(path, WriteElement, &writer) || QdGPathIsValid(path);
}
