// The format function: backslash escapes, and %-conversions rebuilt as specifications for the
// foundation's formatter, each taking its argument converted to the type it needs.
#include "engine/exec/format.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/exec/value_text.h"

namespace {

int HexDigit(char16_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The byte an escape stands for; i is at the unit after the backslash and ends past the escape.
char Escape(const std::u16string &t, size_t *x_i) {
  size_t i = *x_i;
  char16_t c = t[i++];
  char out = 0;
  switch (c) {
    case 'a':
      out = 7;
      break;
    case 'b':
      out = 8;
      break;
    case 'f':
      out = 12;
      break;
    case 'n':
      out = 10;
      break;
    case 'r':
      out = 13;
      break;
    case 't':
      out = 9;
      break;
    case 'v':
      out = 11;
      break;
    case '\\':
      out = '\\';
      break;
    case '?':
      out = '?';
      break;
    case '\'':
      out = '\'';
      break;
    case '"':
      out = '"';
      break;
    case 'x': {
      int high = i < t.size() ? HexDigit(t[i]) : -1;
      if (high < 0) {
        // The unit after the x goes with the escape.
        if (i < t.size()) i++;
        break;
      }
      i++;
      int low = i < t.size() ? HexDigit(t[i]) : -1;
      // A second unit that is no digit leaves the value of the first one.
      out = static_cast<char>(low < 0 ? high : high * 16 + low);
      if (i < t.size()) i++;
      break;
    }
    default:
      if (c >= '0' && c <= '9') {
        int value = c - '0';
        for (int n = 1; n < 3 && i < t.size() && t[i] >= '0' && t[i] <= '9'; n++) {
          value = value * 8 + (t[i++] - '0');
        }
        out = static_cast<char>(value & 0xFF);
      }
      break;
  }
  *x_i = i;
  return out;
}

struct Arguments {
  const QdValueRef *values;
  uint32_t count;
  uint32_t next;

  bool take(QdValueRef *r_value) {
    if (next >= count) return false;
    *r_value = values[next++];
    return true;
  }
  bool takeReal(double *r_value) {
    QdValueRef value = nullptr;
    return take(&value) && QdExecValueToDouble(value, r_value);
  }
  // Integer arguments go through the script's integer conversions, which round reals.
  bool takeInteger(int32_t *r_value) {
    QdValueRef value = nullptr;
    return take(&value) && QdExecValueToInt(value, r_value);
  }
  bool takeUnsigned(uint32_t *r_value) {
    QdValueRef value = nullptr;
    return take(&value) && QdExecValueToUInt(value, r_value);
  }
};

uint32_t CharacterCount(QdStringRef text) {
  QdRange chars = {};
  if (!QdStringUnmapIndices(text, kQdStringIndexKindCharacter,
                            QdRangeMake(0, QdStringGetLength(text)), &chars)) {
    return QdStringGetLength(text);
  }
  return chars.length;
}

// One conversion from the "%" at *x_i; false with the error number.
bool Conversion(const std::u16string &t, size_t *x_i, Arguments *args, QdStringRef out,
                uint32_t *r_error) {
  size_t i = *x_i + 1;
  auto at = [&](size_t k) -> char16_t { return k < t.size() && t[k] < 0x100 ? t[k] : 0; };
  std::string spec = "%";
  while (at(i) == '-' || at(i) == '#' || at(i) == '0' || at(i) == '+' || at(i) == ' ') {
    spec.push_back(static_cast<char>(at(i++)));
  }
  // Zeros pad a string only when a "0" flag stands just before the width.
  bool zero_pad = spec.size() > 1 && spec.back() == '0';
  int64_t width = 0;
  if (at(i) == '*') {
    i++;
    int32_t value = 0;
    if (!args->takeInteger(&value)) return (*r_error = 218, false);
    width = value;
  } else {
    while (at(i) >= '0' && at(i) <= '9') {
      width = std::min<int64_t>(width * 10 + (at(i) - '0'), INT32_MAX);
      i++;
    }
  }
  if (width != 0) spec += std::to_string(width);
  if (at(i) == '.') {
    spec.push_back('.');
    i++;
    int64_t precision = 0;
    if (at(i) == '*') {
      i++;
      uint32_t value = 0;
      if (!args->takeUnsigned(&value)) return (*r_error = 218, false);
      precision = value;
    } else {
      while (at(i) >= '0' && at(i) <= '9') {
        precision = std::min<int64_t>(precision * 10 + (at(i) - '0'), UINT32_MAX);
        i++;
      }
    }
    if (precision != 0) spec += std::to_string(precision);
  }
  bool half = false;
  if (at(i) == 'l') {
    i++;
  } else if (at(i) == 'h') {
    // Kept only for the integer conversions below, the ones "h" fits in C's formatter.
    half = true;
    i++;
  }
  char16_t conversion = at(i++);
  bool ok = true;
  switch (conversion) {
    case 'd':
    case 'i':
    case 'o':
    case 'u':
    case 'x':
    case 'X':
    case 'c': {
      int32_t v = 0;
      if (!args->takeInteger(&v)) return (*r_error = 218, false);
      if (half) v = static_cast<int16_t>(v);
      if (half && conversion != 'c') spec.push_back('h');
      spec.push_back(conversion == 'i' ? 'd' : static_cast<char>(conversion));
      ok = QdStringAppendFormat(out, spec.c_str(), static_cast<int>(v));
      break;
    }
    case 'e':
    case 'E':
    case 'f':
    case 'g':
    case 'G': {
      double value = 0;
      if (!args->takeReal(&value)) return (*r_error = 218, false);
      spec.push_back(static_cast<char>(conversion));
      ok = QdStringAppendFormat(out, spec.c_str(), value);
      break;
    }
    case 's': {
      QdValueRef value = nullptr;
      QdAutoRef<QdStringRef> text;
      if (!args->take(&value)) return (*r_error = 218, false);
      // An array's text is empty, as the script's conversion to text makes it.
      if (QdValueGetTypeCode(value) == kQdValueTypeCodeArray) {
        text = QdAutoRef<QdStringRef>::Retained(kQdEmptyString);
      } else if (!QdExecValueCopyString(value, &text)) {
        return (*r_error = 218, false);
      }
      if (width != 0) {
        // The width counts characters; the "-" flag and the precision do not apply here.
        uint32_t length = CharacterCount(text);
        // The padding goes in blocks, so a huge width fails as the output string's memory
        // does rather than in a buffer of its own.
        char block[256];
        memset(block, zero_pad ? '0' : ' ', sizeof(block));
        for (int64_t left = width - length; ok && left > 0; left -= sizeof(block)) {
          uint32_t n = left < static_cast<int64_t>(sizeof(block)) ? static_cast<uint32_t>(left)
                                                                  : sizeof(block);
          ok = QdStringAppendNativeChars(out, block, n);
        }
        ok = ok && QdStringAppend(out, text);
      } else {
        if (spec.size() > 1 && spec.back() == '0') spec.pop_back();
        spec.push_back('@');
        ok = QdStringAppendFormat(out, spec.c_str(), text.get());
      }
      break;
    }
    default:
      *r_error = 218;
      return false;
  }
  if (!ok) return (*r_error = 0, false);
  *x_i = i;
  return true;
}

}  // namespace

bool QdExecStringsEvalFormat(QdStringRef format, const QdValueRef *arguments,
                             uint32_t argument_count, QdStringRef *r_text, uint32_t *r_error) {
  std::u16string t(QdStringGetLength(format), u'\0');
  QdStringGetChars(format, kQdRangeAll, t.data());
  QdAutoRef<QdStringRef> out;
  if (!QdStringCreateMutable(0, &out)) return (*r_error = 0, false);
  Arguments args{arguments, argument_count, 0};
  size_t i = 0;
  while (i < t.size() && t[i] != 0) {
    char16_t c = t[i];
    bool ok = true;
    if (c >= 0x100 || (c != '\\' && c != '%')) {
      // A run of wide units, or of plain text up to the next escape or conversion.
      size_t end = i;
      bool wide = c >= 0x100;
      while (end < t.size() && t[end] != 0 &&
             (wide ? t[end] >= 0x100 : (t[end] < 0x100 && t[end] != '\\' && t[end] != '%'))) {
        end++;
      }
      ok = QdStringAppendChars(out, t.data() + i, static_cast<uint32_t>(end - i));
      i = end;
    } else if (c == '\\') {
      i++;
      if (i >= t.size()) break;  // a lone backslash at the end gives nothing
      ok = QdStringAppendNativeChar(out, Escape(t, &i));
    } else if (i + 1 < t.size() && t[i + 1] == '%') {
      ok = QdStringAppendNativeChar(out, '%');
      i += 2;
    } else if (!Conversion(t, &i, &args, out, r_error)) {
      return false;
    }
    if (!ok) return (*r_error = 0, false);
  }
  return QdStringCopy(out, r_text) || (*r_error = 0, false);
}
