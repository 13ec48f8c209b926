// The stack's window and display rows: full screen, the window style, the decorations with
// their text form and the box properties that are bits of them, the size limits, iconic state
// and icon, the window shape, the display and window ids, the compositor settings and the
// scale. A closed stack only stores these values; an open stack's window is built again, or
// adjusted in place, when they change.
#include <string>

#include "engine/render/render.h"
#include "engine/stack/property_rows.h"
#include "engine/stack/stack_object.h"
#include "engine/stack/stack_properties.h"
#include "engine/stack/stack_view.h"
#include "engine/stack/stack_window.h"

namespace {

// Builds the rows through which a stack's window properties are read and set. A getter copies
// stack state into the caller's slot; a setter stores the value and then shows it by the means it
// needs, such as syncWindow for size limits or a full updateWindow for decorations and style. The
// decoration setters share the decorations bits and kQdStackFlagDecorations, which says whether
// those bits count. The compositor setters share the optional stack->compositor, which
// ApplyCompositor passes on. QdStackAppendWindowPropertyRows fills the table of object setters
// that the visibility setters call, so it runs before them.
enum : uint16_t {
  kErrorEmptyValue = 354,
  kErrorBadDecoration = 556,
  kErrorBadTileSize = 744,
  kErrorBadCompositor = 746,
  kErrorBadScale = 802,
};

// The first three are bits of the object's flags, the last is a stack flag reached through
// changeStackFlag; the two sets are not interchangeable.
enum : uint32_t {
  kQdStackFlagWindowManagerPlace = 0x100000,
  kQdStackFlagResizable = 0x1000000,
  kQdStackFlagStartUpIconic = 0x4000000,
  kQdStackStateIgnoreMouse = 0x20000,
};

enum : uint16_t {
  kDecorationTitle = 0x1,
  kDecorationMenu = 0x2,
  kDecorationMinimize = 0x4,
  kDecorationMaximize = 0x8,
  kDecorationClose = 0x10,
  kDecorationShape = 0x20,
  kDecorationMetal = 0x40,
  kDecorationNoShadow = 0x80,
  kDecorationSystem = 0x100,
  kDecorationLiveResizing = 0x200,
  kDecorationForceTaskbar = 0x400,
  // Marks decorations that were given as a number, so that they read back as one: 5 is stored as
  // 0x8005 and shown as "5".
  kDecorationNumber = 0x8000,
  // The decorations a single box property starts from while none are set.
  kDecorationsBoxes = 0x1F,
};

QdStack *Self(void *reference) {
  return QdPropertySelf<QdStack>(reference);
}

// Decorations as text. A menu, a box or a close box brings the title bar with it.
struct DecorationWord {
  const char *word;
  // The bits the word sets when it is read, the title bar included where the word needs one.
  uint16_t parsed;
  // The single bit that makes the word appear when decorations are written out.
  uint16_t shown;
};

const DecorationWord kDecorationWords[] = {
    {"title", kDecorationTitle, kDecorationTitle},
    {"menu", kDecorationMenu | kDecorationTitle, kDecorationMenu},
    {"minimize", kDecorationMinimize | kDecorationTitle, kDecorationMinimize},
    {"maximize", kDecorationMaximize | kDecorationTitle, kDecorationMaximize},
    {"close", kDecorationClose | kDecorationTitle, kDecorationClose},
    {"metal", kDecorationMetal, kDecorationMetal},
    {"system", kDecorationSystem, kDecorationSystem},
    {"noshadow", kDecorationNoShadow, kDecorationNoShadow},
    {"forcetaskbar", kDecorationForceTaskbar, kDecorationForceTaskbar},
};

// The value that passes between the text form and the stack. With set 0 the stack has the default
// decorations and reads as "default"; set 1 with no bits is a different state, a window asked to
// have none.
struct Decorations {
  uint8_t set;
  uint16_t bits;
};

// The text in lower case when every character is ASCII; others can match no word.
bool LowerAscii(QdStringRef text, std::string *r_text) {
  const uint32_t length = QdStringGetLength(text);
  r_text->clear();
  for (uint32_t i = 0; i < length; ++i) {
    const char16_t c = QdStringGetCharAtIndex(text, i);
    // The text then holds just the characters before this one, so a caller must look at the result
    // before using it.
    if (c > 0x7F) return false;
    r_text->push_back(char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
  }
  return true;
}

// Tries "default" first, then a number, then a comma-separated list of words. The native value is
// written only on success; after an error it is left as it was.
void ParseDecorations(QdExecContext *ctx, QdStringRef string, void *r_native) {
  Decorations *out = static_cast<Decorations *>(r_native);
  std::string text;
  const bool ascii = LowerAscii(string, &text);
  if (ascii && text == "default") {
    *out = {0, 0};
    return;
  }
  uint16_t number;
  // The number is taken as raw decoration bits, with no check against the known ones.
  if (QdStringToUInt16(string, &number)) {
    *out = {1, uint16_t(number | kDecorationNumber)};
    return;
  }
  uint16_t bits = 0;
  // Empty text skips the loop and ends as set with no bits. The second test is needed because text
  // whose first character is not ASCII also leaves an empty copy, and that must raise the error
  // instead.
  if (!text.empty() || !ascii) {
    if (!ascii) {
      ctx->throwError(kErrorBadDecoration);
      return;
    }
    size_t start = 0;
    // One word per pass. For "title, close" the first pass adds 0x1 and the second, after the
    // blank is dropped, 0x11, so the bits end as 0x11.
    while (true) {
      const size_t comma = text.find(',', start);
      std::string word = text.substr(start, comma == std::string::npos ? comma : comma - start);
      // Only leading blanks go: "title " with a blank at its end matches no word and is an error.
      // A piece made of blanks alone is erased whole, since the search then returns npos.
      word.erase(0, word.find_first_not_of(" \t\r\n"));
      const DecorationWord *match = nullptr;
      for (const DecorationWord &entry : kDecorationWords)
        if (word == entry.word) match = &entry;
      // An empty piece matches nothing either, so "title," is refused.
      if (match == nullptr) {
        ctx->throwError(kErrorBadDecoration);
        return;
      }
      bits |= match->parsed;
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  }
  *out = {1, bits};
}

void FormatDecorations(QdExecContext *ctx, const void *native, QdExecValue *r_value) {
  const Decorations &value = *static_cast<const Decorations *>(native);
  std::string text;
  if (value.set == 0) {
    text = "default";
  } else if ((value.bits & kDecorationNumber) != 0) {
    // The marker is masked off, so the text is the number without it and can be parsed back to the
    // same bits.
    text = std::to_string(value.bits & ~kDecorationNumber);
  } else {
    // Words come out in table order, whatever order they were given in. Bits without a word in the
    // table, such as the shape and live resizing, leave no trace in the text.
    for (const DecorationWord &entry : kDecorationWords) {
      // Testing parsed here would be wrong: its title bit would make a plain title bar read as
      // "title,menu,minimize" and so on. With shown, 0x11 gives "title,close".
      if ((value.bits & entry.shown) == 0) continue;
      if (!text.empty()) text += ',';
      text += entry.word;
    }
  }
  QdStringRef string;
  if (!QdStringCreateWithCString(text.c_str(), &string)) {
    ctx->setStatus(kQdExecStatusError);
    return;
  }
  QdExecValueSetValueRef(*r_value, string);
}

// Decorations holds two plain numbers and owns no memory, so the type has nothing to release.
void FreeNothing(QdExecContext *, void *) {}

const QdExecCustomTypeInfo kDecorationType = {"Interface.Decoration", sizeof(Decorations),
                                              ParseDecorations, FormatDecorations, FreeNothing};

void GetDecorations(QdExecContext *, void *reference, void *r_value) {
  // The bits are copied even while the flag is clear; FormatDecorations ignores them in that case.
  QdStack *stack = Self(reference);
  *static_cast<Decorations *>(r_value) = {uint8_t(stack->getFlag(kQdStackFlagDecorations) ? 1 : 0),
                                          stack->decorations};
}

// An open stack's window is built again; a closed one's goes, so the next opening builds it
// with the new decorations.
void RebuildWindow(QdStack *stack) {
  // updateWindow keeps the external libraries loaded across the rebuild, while destroyWindow
  // unloads them. Changing the decorations of a closed stack that kept its window therefore also
  // ends its use of those libraries.
  if (stack->getOpenCount() != 0) {
    stack->updateWindow();
  } else if (stack->hasWindow()) {
    stack->destroyWindow();
  }
}

void SetDecorations(QdExecContext *, void *reference, const void *value) {
  QdStack *stack = Self(reference);
  const Decorations &wanted = *static_cast<const Decorations *>(value);
  // The flag and the bits are both compared, because equal bits mean something else when the flag
  // differs. An unchanged value costs no rebuild, which would hide and show the window.
  if ((wanted.set != 0) == stack->getFlag(kQdStackFlagDecorations) &&
      wanted.bits == stack->decorations)
    return;
  // Flag and bits are both stored before the rebuild, as the new window is made from them.
  stack->setFlag(wanted.set != 0, kQdStackFlagDecorations);
  stack->decorations = wanted.bits;
  RebuildWindow(stack);
}

// The box properties: bits of the decorations, false while none are set.
template <uint16_t kBit>
void GetBox(QdExecContext *, void *reference, void *r_value) {
  // Bits can be left over while the flag is clear, for instance no-shadow after a window shape was
  // removed, so the flag has to be tested as well.
  QdStack *stack = Self(reference);
  *static_cast<bool *>(r_value) =
      stack->getFlag(kQdStackFlagDecorations) && (stack->decorations & kBit) != 0;
}

// The first change of a box makes the decorations set, starting from the five boxes.
void StartDecorations(QdStack *stack) {
  // The flag is tested before it is set, so the five boxes are filled in just once. Setting
  // closebox to false on a stack with default decorations gives 0x1F without 0x10, that is 0x0F:
  // the other boxes stay.
  if (!stack->getFlag(kQdStackFlagDecorations)) stack->decorations = kDecorationsBoxes;
  stack->setFlag(true, kQdStackFlagDecorations);
}

// kInverted serves a property whose true means a clear bit. For shadow, false gives on = true and
// sets no-shadow: from default decorations the result is 0x1F | 0x80 = 0x9F.
template <uint16_t kBit, bool kInverted = false>
void SetBox(QdExecContext *, void *reference, const void *value) {
  QdStack *stack = Self(reference);
  StartDecorations(stack);
  const bool on = *static_cast<const bool *>(value) != kInverted;
  // The other bits are kept, the number marker too: decorations given as 5 and then a close box
  // make 0x8015, which reads as "21".
  stack->decorations = uint16_t(on ? stack->decorations | kBit : stack->decorations & ~kBit);
  if (stack->getOpenCount() != 0) stack->updateWindow();
}

void GetShadow(QdExecContext *, void *reference, void *r_value) {
  // A stack with default decorations reports a shadow, the opposite of the box properties, which
  // report false there.
  QdStack *stack = Self(reference);
  *static_cast<bool *>(r_value) =
      !(stack->getFlag(kQdStackFlagDecorations) && (stack->decorations & kDecorationNoShadow) != 0);
}

// The window style.
const QdExecEnumEntry kStyles[] = {
    {"modeless", 3, 0}, {"palette", 4, 0},  {"shadow", 4, 0},  {"roundrect", 4, 0},
    {"modal", 5, 0},    {"dialog", 5, 0},   {"movable", 5, 0}, {"sheet", 6, 0},
    {"drawer", 13, 1},  {"toplevel", 1, 0},
};
// Several words share a number, so the setter cannot tell them apart: "shadow" and "roundrect" are
// stored exactly like "palette".
const QdExecEnumTypeInfo kStyleType = {"Interface.StackStyle", sizeof kStyles / sizeof kStyles[0],
                                       kStyles};

void GetStyle(QdExecContext *, void *reference, void *r_value) {
  // The stored styles 1 to 4 sit two below their window modes, the same offset getDefaultMode
  // uses: 1 is modeless (3) and 4 is sheet (6). Any other stored value reads as toplevel.
  const uint32_t style = Self(reference)->getFlags() & kQdStackFlagStyleMask;
  *static_cast<uint32_t *>(r_value) = style >= 1 && style <= 4 ? style + 2 : 1;
}

void SetStyle(QdExecContext *, void *reference, const void *value) {
  QdStack *stack = Self(reference);
  // The row's number is a window mode; the flags hold the smaller style number. "palette" arrives
  // as 4 and is stored as 2, while "toplevel" (1) and "drawer" (13) are stored as 0.
  const uint32_t wanted = *static_cast<const uint32_t *>(value);
  // A sheet is stored as the modal style; style 4 from a file reads back as "sheet".
  const uint32_t style = wanted == 3 ? 1 : wanted == 4 ? 2 : wanted == 5 || wanted == 6 ? 3 : 0;
  // The old style is cleared first; or-ing 2 over a stored 1 would otherwise make 3, a modal
  // stack.
  stack->flags = (stack->flags & ~kQdStackFlagStyleMask) | style;
  // An open stack's window is built again in the style's mode.
  if (stack->getOpenCount() != 0) {
    // updateWindow changes the mode only for a nonzero style, so going back to toplevel depends on
    // this line.
    stack->mode = kQdStackModeTopLevelEditable;
    // Without a window updateWindow returns at once and would leave the mode as it is, so a
    // headless stack has it set here by the same rule.
    if (stack->hasWindow())
      stack->updateWindow();
    else if (style != 0)
      stack->mode = QdStackMode(style + 2);
  }
}

void SetResizable(QdExecContext *, void *reference, const void *value) {
  QdStack *stack = Self(reference);
  // changeFlag stands first in the test so that a closed stack stores the flag as well; the open
  // count only decides about the window.
  if (stack->changeFlag(*static_cast<const bool *>(value), kQdStackFlagResizable) &&
      stack->getOpenCount() != 0)
    stack->updateWindow();
}

void GetIconic(QdExecContext *, void *reference, void *r_value) {
  *static_cast<bool *>(r_value) = Self(reference)->isIconified();
}

void SetIconic(QdExecContext *, void *reference, const void *value) {
  QdStack *stack = Self(reference);
  const bool on = *static_cast<const bool *>(value);
  // setIconified ignores a repeated state too, but returning here also spares the display the
  // call.
  if (on == stack->isIconified()) return;
  // Goes through setIconified rather than the state bit because gIconifiedStackCount has to move
  // with it. The messages that iconify and uniconify send are not sent from here.
  stack->setIconified(on);
  if (stack->getOpenCount() != 0) gStackWindowServices->iconifyWindow(stack, on);
}

void SetIgnoreMouseEvents(QdExecContext *, void *reference, const void *value) {
  QdStack *stack = Self(reference);
  // This style changes in place, so the window is neither hidden nor rebuilt. As with resizable,
  // the flag is stored before the open count is looked at.
  if (stack->changeStackFlag(*static_cast<const bool *>(value), kQdStackStateIgnoreMouse) &&
      stack->getOpenCount() != 0)
    gStackWindowServices->updateWindowStyle(stack);
}

// Full screen: starting or ending it builds the window again and fits the view to the display;
// where it changes whether the text is laid out in ideal metrics, the fonts of an open stack are
// made anew.
void GetFullscreen(QdExecContext *, void *reference, void *r_value) {
  *static_cast<bool *>(r_value) = (Self(reference)->stackFlags & kQdStackStateFullscreen) != 0;
}

void SetFullscreen(QdExecContext *, void *reference, const void *value) {
  QdStack *stack = Self(reference);
  const bool on = *static_cast<const bool *>(value);
  // Needed for the saved rectangle: a second "true" would otherwise overwrite lastRectangle with
  // the rectangle in use during full screen, and the earlier one would be lost.
  if (on == ((stack->stackFlags & kQdStackStateFullscreen) != 0)) return;
  // The rectangle before full screen comes back when it ends.
  if (on)
    stack->lastRectangle = stack->rect;
  else
    stack->rect = stack->lastRectangle;
  // The flag change and the refit both run inside changeFontScaling, with the rectangle already
  // swapped by then.
  stack->changeFontScaling([&] {
    // Read before the flag flips and compared with a fresh reading afterwards, so that
    // setViewFullscreen learns whether this switch changed the font scaling. Moving it below the
    // assignment would make the answer always false.
    const bool scaled = stack->usesScaledFonts();
    stack->stackFlags = on ? stack->stackFlags | kQdStackStateFullscreen
                           : stack->stackFlags & ~kQdStackStateFullscreen;
    stack->setViewFullscreen(stack->usesScaledFonts() != scaled);
  });
}

const QdExecEnumEntry kFullscreenModes[] = {
    {"", 1, 0},        {"exactfit", 2, 0}, {"letterbox", 3, 0}, {"noborder", 4, 0},
    {"noscale", 5, 0}, {"showAll", 6, 0},  {"", 0, 1},
};
const QdExecEnumTypeInfo kFullscreenModeType = {
    "Interface.StackFullscreenMode", sizeof kFullscreenModes / sizeof kFullscreenModes[0],
    kFullscreenModes};

void GetFullscreenMode(QdExecContext *, void *reference, void *r_value) {
  *static_cast<uint32_t *>(r_value) = Self(reference)->viewFullscreenMode;
}

void SetFullscreenMode(QdExecContext *, void *reference, const void *value) {
  QdStack *stack = Self(reference);
  const uint32_t mode = *static_cast<const uint32_t *>(value);
  // The comparison is inside the call, so an unchanged mode still passes through changeFontScaling
  // and skips only setFullscreenMode.
  stack->changeFontScaling([&] {
    if (mode != stack->viewFullscreenMode) stack->setFullscreenMode(mode);
  });
}

// Size limits: a minimum above the maximum raises the maximum, and the other way round.
template <uint16_t QdStack::*kSet, uint16_t QdStack::*kOther, bool kIsMinimum>
void SetLimit(QdExecContext *, void *reference, const void *value) {
  // Keeps minimum <= maximum by letting the newest value win. With a maximum width of 300, setting
  // the minimum to 400 stores 400 and lifts the maximum to 400; a minimum of 200 leaves it alone.
  QdStack *stack = Self(reference);
  // The value arrives as 32 bits although the field has 16, so it is narrowed before the
  // comparison; both sides are then of the same width.
  const uint16_t limit = uint16_t(*static_cast<const uint32_t *>(value));
  stack->*kSet = limit;
  if (kIsMinimum ? stack->*kOther < limit : stack->*kOther > limit) stack->*kOther = limit;
  // syncWindow applies the limits to the existing window, so no rebuild is needed. The stack's
  // rectangle is not changed here, even when it lies outside the new limits.
  if (stack->getOpenCount() != 0) gStackWindowServices->syncWindow(stack);
}

template <uint16_t QdStack::*kField>
void GetLimit(QdExecContext *, void *reference, void *r_value) {
  *static_cast<uint32_t *>(r_value) = Self(reference)->*kField;
}

void GetIcon(QdExecContext *, void *reference, void *r_value) {
  *static_cast<uint32_t *>(r_value) = Self(reference)->iconId;
}

// A closed stack takes the icon too, so that its next opening shows it.
void SetIcon(QdExecContext *, void *reference, const void *value) {
  // Stores the id and does not call the display.
  Self(reference)->iconId = *static_cast<const uint32_t *>(value);
}

void GetWindowShape(QdExecContext *, void *reference, void *r_value) {
  *static_cast<uint32_t *>(r_value) = Self(reference)->windowShapeId;
}

void SetWindowShape(QdExecContext *, void *reference, const void *value) {
  QdStack *stack = Self(reference);
  // Stored ahead of the rest because the rebuild of the shape works from the stack, not from an
  // argument.
  stack->windowShapeId = *static_cast<const uint32_t *>(value);
  if (stack->windowShapeId != 0) {
    // A shaped window keeps only the no-shadow decoration.
    stack->setFlag(true, kQdStackFlagDecorations);
    // The previous decorations are lost, not saved: 0x9F becomes 0x20 | 0x80 = 0xA0.
    stack->decorations = uint16_t(kDecorationShape | (stack->decorations & kDecorationNoShadow));
    // A window shaped already takes the new image's shape in place.
    if (stack->windowShape != nullptr &&
        gPatternImages->resolveImageById(stack, stack->windowShapeId) != nullptr) {
      // Takes the place of updateWindow, so the window keeps its id and its place on the screen.
      // When the image cannot be found, or there is no shape yet, the code below rebuilds the
      // window instead.
      stack->rebuildWindowShape();
      return;
    }
  } else {
    // Removing the shape puts the stack back on default decorations; those it had before it was
    // shaped do not return.
    stack->decorations = uint16_t(stack->decorations & ~kDecorationShape);
    stack->setFlag(false, kQdStackFlagDecorations);
  }
  // A closed stack stops here with the id and decorations stored for its next window.
  if (stack->getOpenCount() == 0) return;
  stack->updateWindow();
  // Looked at after updateWindow because a rebuild frees the old shape along with the old window.
  if (stack->windowShape != nullptr) stack->redrawAll();
}

void GetVerticalScroll(QdExecContext *, void *reference, void *r_value) {
  *static_cast<int32_t *>(r_value) = Self(reference)->verticalScroll;
}

// No stack has a pixmap of its own.
void GetZero(QdExecContext *, void *, void *r_value) {
  *static_cast<uint32_t *>(r_value) = 0;
}

// A closed stack can still have an id here: close() only hides the window, unless the stack has an
// owner and is flagged to have its window destroyed.
void GetWindowId(QdExecContext *, void *reference, void *r_value) {
  *static_cast<uint32_t *>(r_value) = Self(reference)->getWindow();
}

// Works from the stack's rectangle rather than its window, so a closed stack gets an answer too.
// Without displays it is 0.
void GetScreen(QdExecContext *, void *reference, void *r_value) {
  *static_cast<int32_t *>(r_value) = gStackWindowServices->getScreenNumber(Self(reference)->rect);
}

// The compositor: a tile cache the stack renders through, with its type, tile size and
// byte limit. Only the software compositor exists here.
const QdExecEnumEntry kCompositorTypes[] = {
    {"", 0, 0},       {"none", 0, 1},          {"Software", 1, 0},       {"CoreGraphics", 2, 0},
    {"opengl", 3, 0}, {"Static OpenGL", 4, 0}, {"Dynamic OpenGL", 5, 0},
};
// The table takes more names than SetCompositorType accepts: "opengl" is a valid word here and is
// refused there.
const QdExecEnumTypeInfo kCompositorType = {"Interface.CompositorType",
                                            sizeof kCompositorTypes / sizeof kCompositorTypes[0],
                                            kCompositorTypes};

// The limit counts only when a compositor is made. One that exists keeps its type, tile size and
// limit, whatever the caller passes.
void StartCompositor(QdStack *stack, uint32_t cacheLimit) {
  if (!stack->compositor.has_value())
    stack->compositor = QdStack::Compositor{kQdCompositorSoftware, 32, cacheLimit};
}

// The view's tile cache follows the settings: made, retuned or freed, and the stack redrawn
// through it, so that what the properties report is what the window shows.
void ApplyCompositor(QdStack *stack) {
  // Reads stack->compositor, so callers change that first and call this last. An empty one frees
  // the cache through the type for none.
  if (stack->compositor.has_value())
    QdStackSetCompositorType(stack, stack->compositor->type, stack->compositor->tileSize,
                             stack->compositor->cacheLimit);
  else
    QdStackSetCompositorType(stack, kQdCompositorTypeNone, 32, 0);
  gStackWindowServices->redrawWindow(stack);
}

void GetAccelerated(QdExecContext *, void *reference, void *r_value) {
  *static_cast<bool *>(r_value) = Self(reference)->compositor.has_value();
}

void SetAccelerated(QdExecContext *, void *reference, const void *value) {
  QdStack *stack = Self(reference);
  const bool on = *static_cast<const bool *>(value);
  // Without this return an accelerated stack would be redrawn for nothing.
  if (on && stack->compositor.has_value()) return;
  // Starts with tiles of 32 and a limit of 0x2000000 bytes (32 MiB). Turning it off drops all the
  // settings, so a tile size of 64 is back at 32 after off and on.
  if (on)
    StartCompositor(stack, 0x2000000);
  else
    stack->compositor.reset();
  ApplyCompositor(stack);
}

void GetCompositorType(QdExecContext *, void *reference, void *r_value) {
  const QdStack *stack = Self(reference);
  *static_cast<uint32_t *>(r_value) = stack->compositor.has_value() ? stack->compositor->type : 0;
}

void SetCompositorType(QdExecContext *ctx, void *reference, const void *value) {
  QdStack *stack = Self(reference);
  uint32_t type = *static_cast<const uint32_t *>(value);
  // OpenGL is asked for as the dynamic form where there is one, else the static one.
  if (type == 3) type = 4;
  // Checked before anything is stored, so a refused type leaves the present compositor running.
  if (type != 0 && type != kQdCompositorSoftware) {
    ctx->throwError(kErrorBadCompositor);
    return;
  }
  if (type == 0) {
    stack->compositor.reset();
  } else {
    // A compositor begun here gets 0x400000 bytes (4 MiB), less than accelerated rendering gives.
    // On a stack already accelerated, the 32 MiB limit stays.
    StartCompositor(stack, 0x400000);
    stack->compositor->type = type;
  }
  ApplyCompositor(stack);
}

template <uint32_t QdStack::Compositor::*kField>
void GetCompositorValue(QdExecContext *, void *reference, void *r_value) {
  QdStack *stack = Self(reference);
  // For an optional type the slot holds a pointer to the caller's number. Setting the pointer to
  // null reports "no value"; otherwise the number is written through it.
  if (!stack->compositor.has_value()) {
    *static_cast<void **>(r_value) = nullptr;
    return;
  }
  **static_cast<uint32_t **>(r_value) = (*stack->compositor).*kField;
}

template <uint32_t QdStack::Compositor::*kField>
void SetCompositorValue(QdExecContext *ctx, void *reference, const void *value) {
  QdStack *stack = Self(reference);
  // A null value is how an empty value arrives for an optional type; neither setting can be
  // emptied.
  if (value == nullptr) {
    ctx->throwError(kErrorEmptyValue);
    return;
  }
  const uint32_t wanted = *static_cast<const uint32_t *>(value);
  // Only the tile size is checked, for the range 16 to 256 and a power of two: 64 & 63 is 0 and
  // passes, 48 & 47 is 32 and is refused. The cache limit is taken as given.
  if (kField == &QdStack::Compositor::tileSize &&
      (wanted < 16 || wanted > 256 || (wanted & (wanted - 1)) != 0)) {
    ctx->throwError(kErrorBadTileSize);
    return;
  }
  // Comes after the checks, so a bad tile size is an error even without a compositor, while a good
  // one is dropped without being remembered.
  if (!stack->compositor.has_value()) return;
  (*stack->compositor).*kField = wanted;
  ApplyCompositor(stack);
}

void GetDefer(QdExecContext *, void *reference, void *r_value) {
  *static_cast<bool *>(r_value) = Self(reference)->deferScreenUpdates;
}

// In force only while the stack renders through a tile cache.
void GetEffectiveDefer(QdExecContext *, void *reference, void *r_value) {
  // Leaves the stored setting alone, so a deferral set earlier takes effect once a compositor is
  // started.
  const QdStack *stack = Self(reference);
  *static_cast<bool *>(r_value) = stack->deferScreenUpdates && stack->compositor.has_value();
}

void SetDefer(QdExecContext *, void *reference, const void *value) {
  Self(reference)->deferScreenUpdates = *static_cast<const bool *>(value);
}

void GetScaleFactor(QdExecContext *, void *reference, void *r_value) {
  *static_cast<double *>(r_value) = Self(reference)->scaleFactor;
}

void SetScaleFactor(QdExecContext *ctx, void *reference, const void *value) {
  const double scale = *static_cast<const double *>(value);
  // Written as a negated test so that NaN, for which every comparison is false, is refused along
  // with zero and negative scales.
  if (!(scale > 0)) {
    ctx->throwError(kErrorBadScale);
    return;
  }
  Self(reference)->setScaleFactor(scale);
}

// The object's own visible and invisible setters, which the stack's rows run first.
QdPropertySetter gObjectVisibilitySetters[2] = {nullptr, nullptr};

template <int kIndex>
void SetVisibility(QdExecContext *ctx, void *reference, const void *value) {
  // The object's setter does the change and the stack only reacts to it. The setter pointer is
  // never null for an appended row, since AppendVisibilityRows skips a property that has none.
  QdStack *stack = Self(reference);
  const bool was = stack->getFlag(kQdObjectFlagVisible);
  gObjectVisibilitySetters[kIndex](ctx, reference, value);
  // Compares the flag rather than the value passed in, as "invisible" means the opposite of
  // "visible" and the object's setter decides what is stored. applyVisibility itself does nothing
  // for a closed stack or one without a window.
  if (stack->getFlag(kQdObjectFlagVisible) != was) stack->applyVisibility();
}

// The plain visible and invisible rows of the object, with setters that also show or hide the
// window.
void AppendVisibilityRows(std::vector<QdPropertyInfo> &rows) {
  // gObjectPropertyAccess has to be installed before the rows are appended; it is used here
  // without a check.
  const QdPropertyTable *objects = gObjectPropertyAccess->getObjectTable();
  const uint32_t ids[2] = {kQdPropertyIdVisible, kQdPropertyIdInvisible};
  // The order must match ids: the template index picks the slot of gObjectVisibilitySetters that
  // the loop fills for the same property.
  const QdPropertySetter setters[2] = {SetVisibility<0>, SetVisibility<1>};
  for (int i = 0; i < 2; ++i) {
    const QdPropertyInfo *inherited =
        QdPropertyTableLookup(objects, ids[i], false, false, kQdPropertyModeObject);
    if (inherited == nullptr || inherited->setter == nullptr) continue;
    gObjectVisibilitySetters[i] = inherited->setter;
    // A copy, so the object's own table is untouched; everything but the setter is carried over.
    QdPropertyInfo row = *inherited;
    row.setter = setters[i];
    rows.push_back(row);
  }
}

}  // namespace

// Adds to the end of the caller's vector and leaves the rows already there in place. Some
// properties are two names for one bit: zoombox and maximizebox share one, collapsebox and
// minimizebox another. The two deferscreenupdates rows have the same id; one gives the stored
// setting, the other, without a setter, the value in force.
void QdStackAppendWindowPropertyRows(std::vector<QdPropertyInfo> &rows) {
  const QdPropertyInfo window_rows[] = {
      QdPropertyRow(kQdPropertyIdFullscreen, kQdPropertyTypeBool, GetFullscreen, SetFullscreen),
      QdPropertyRow(kQdPropertyIdStyle, kQdPropertyTypeEnum, GetStyle, SetStyle, &kStyleType),
      QdPropertyRow(kQdPropertyIdClosebox, kQdPropertyTypeBool, GetBox<kDecorationClose>,
                    SetBox<kDecorationClose>),
      QdPropertyRow(kQdPropertyIdZoombox, kQdPropertyTypeBool, GetBox<kDecorationMaximize>,
                    SetBox<kDecorationMaximize>),
      QdPropertyRow(kQdPropertyIdDraggable, kQdPropertyTypeBool, GetBox<kDecorationTitle>,
                    SetBox<kDecorationTitle>),
      QdPropertyRow(kQdPropertyIdCollapsebox, kQdPropertyTypeBool, GetBox<kDecorationMinimize>,
                    SetBox<kDecorationMinimize>),
      QdPropertyRow(kQdPropertyIdLiveresizing, kQdPropertyTypeBool, GetBox<kDecorationLiveResizing>,
                    SetBox<kDecorationLiveResizing>),
      QdPropertyRow(kQdPropertyIdSystemwindow, kQdPropertyTypeBool, GetBox<kDecorationSystem>,
                    SetBox<kDecorationSystem>),
      QdPropertyRow(kQdPropertyIdMetal, kQdPropertyTypeBool, GetBox<kDecorationMetal>,
                    SetBox<kDecorationMetal>),
      QdPropertyRow(kQdPropertyIdShadow, kQdPropertyTypeBool, GetShadow,
                    SetBox<kDecorationNoShadow, true>),
      QdPropertyRow(kQdPropertyIdResizable, kQdPropertyTypeBool,
                    QdPropertyGetFlag<kQdStackFlagResizable>, SetResizable),
      QdPropertyRow(kQdPropertyIdMaximizebox, kQdPropertyTypeBool, GetBox<kDecorationMaximize>,
                    SetBox<kDecorationMaximize>),
      QdPropertyRow(kQdPropertyIdMinimizebox, kQdPropertyTypeBool, GetBox<kDecorationMinimize>,
                    SetBox<kDecorationMinimize>),
      QdPropertyRow(kQdPropertyIdMinwidth, kQdPropertyTypeUInt16, GetLimit<&QdStack::minWidth>,
                    SetLimit<&QdStack::minWidth, &QdStack::maxWidth, true>),
      QdPropertyRow(kQdPropertyIdMaxwidth, kQdPropertyTypeUInt16, GetLimit<&QdStack::maxWidth>,
                    SetLimit<&QdStack::maxWidth, &QdStack::minWidth, false>),
      QdPropertyRow(kQdPropertyIdMinheight, kQdPropertyTypeUInt16, GetLimit<&QdStack::minHeight>,
                    SetLimit<&QdStack::minHeight, &QdStack::maxHeight, true>),
      QdPropertyRow(kQdPropertyIdMaxheight, kQdPropertyTypeUInt16, GetLimit<&QdStack::maxHeight>,
                    SetLimit<&QdStack::maxHeight, &QdStack::minHeight, false>),
      QdPropertyRow(kQdPropertyIdIconic, kQdPropertyTypeBool, GetIconic, SetIconic),
      QdPropertyRow(kQdPropertyIdStartupiconic, kQdPropertyTypeBool,
                    QdPropertyGetFlag<kQdStackFlagStartUpIconic>,
                    QdPropertySetFlag<kQdStackFlagStartUpIconic>),
      QdPropertyRow(kQdPropertyIdIcon, kQdPropertyTypeUInt16, GetIcon, SetIcon),
      QdPropertyRow(kQdPropertyIdWindowmanagerplace, kQdPropertyTypeBool,
                    QdPropertyGetFlag<kQdStackFlagWindowManagerPlace>,
                    QdPropertySetFlag<kQdStackFlagWindowManagerPlace>),
      QdPropertyRow(kQdPropertyIdWindowid, kQdPropertyTypeUInt16, GetWindowId, nullptr),
      QdPropertyRow(kQdPropertyIdPixmapid, kQdPropertyTypeUInt16, GetZero, nullptr),
      QdPropertyRow(kQdPropertyIdVscroll, kQdPropertyTypeInt32, GetVerticalScroll, nullptr),
      QdPropertyRow(kQdPropertyIdWindowshape, kQdPropertyTypeUInt32, GetWindowShape,
                    SetWindowShape),
      QdPropertyRow(kQdPropertyIdScreen, kQdPropertyTypeInt16, GetScreen, nullptr),
      QdPropertyRow(kQdPropertyIdAcceleratedrendering, kQdPropertyTypeBool, GetAccelerated,
                    SetAccelerated),
      QdPropertyRow(kQdPropertyIdCompositortype, kQdPropertyTypeEnum, GetCompositorType,
                    SetCompositorType, &kCompositorType),
      QdPropertyRow(kQdPropertyIdCompositorcachelimit, kQdPropertyTypeOptionalUInt32,
                    GetCompositorValue<&QdStack::Compositor::cacheLimit>,
                    SetCompositorValue<&QdStack::Compositor::cacheLimit>),
      QdPropertyRow(kQdPropertyIdCompositortilesize, kQdPropertyTypeOptionalUInt32,
                    GetCompositorValue<&QdStack::Compositor::tileSize>,
                    SetCompositorValue<&QdStack::Compositor::tileSize>),
      QdPropertyRow(kQdPropertyIdDeferscreenupdates, kQdPropertyTypeBool, GetDefer, SetDefer,
                    nullptr, 0, 1),
      QdPropertyRow(kQdPropertyIdDeferscreenupdates, kQdPropertyTypeBool, GetEffectiveDefer,
                    nullptr, nullptr, 1, 1),
      QdPropertyRow(kQdPropertyIdIgnoremouseevents, kQdPropertyTypeBool,
                    QdStackGetStackFlag<kQdStackStateIgnoreMouse>, SetIgnoreMouseEvents),
      QdPropertyRow(kQdPropertyIdDecorations, kQdPropertyTypeCustom, GetDecorations, SetDecorations,
                    &kDecorationType),
      QdPropertyRow(kQdPropertyIdFullscreenmode, kQdPropertyTypeEnum, GetFullscreenMode,
                    SetFullscreenMode, &kFullscreenModeType),
      QdPropertyRow(kQdPropertyIdScalefactor, kQdPropertyTypeDouble, GetScaleFactor,
                    SetScaleFactor),
  };
  // The rows are copied, so the local array may go when the function returns.
  rows.insert(rows.end(), std::begin(window_rows), std::end(window_rows));
  AppendVisibilityRows(rows);
}
