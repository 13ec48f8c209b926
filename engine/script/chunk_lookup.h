// The object lookups chunk expressions resolve their object parts through. Stacks, cards,
// groups and controls live in libraries above the script core, so the core declares the
// searches it needs here and the stacks library installs them at start-up; the chunk decides
// which search runs, on what, in which order and with which error, and the lookup only finds.
#pragma once

#include <stdint.h>

#include "engine/object/object.h"
#include "engine/script/eval_context.h"

// What a chunk applies to besides its object parts: a value, a variable, or a special object.
enum QdChunkSourceKind : uint16_t {
  kQdChunkSourceNone = 0,
  kQdChunkSourceDestination = 1,
  kQdChunkSourceVariable = 2,
  kQdChunkSourceExpression = 3,
  kQdChunkSourceMe = 4,
  kQdChunkSourceMenuObject = 5,
  kQdChunkSourceTarget = 6,
  kQdChunkSourceTemplateButton = 7,  // 7-18: the template objects, in function id order
  kQdChunkSourceTemplateStack = 18,
  kQdChunkSourceSelectedObject = 20,
  kQdChunkSourceTopStack = 22,
  kQdChunkSourceClickStack = 23,
  kQdChunkSourceMouseStack = 24,
  kQdChunkSourceFunction = 25,
  kQdChunkSourceOwner = 26,
  kQdChunkSourceThisMe = 27,
};

// An object as a chunk names it: the object and the id of the card it is seen on (0 for the
// current card of its stack).
struct QdObjectPtr {
  QdObject *object = nullptr;
  uint32_t partId = 0;
};

// How a part picks its object: by an ordinal chunk word (9 recent .. 25 any), by id, or by a
// name (a whole number counts the objects).
struct QdChunkSelector {
  enum Kind : uint8_t { kOrdinal, kId, kName };
  Kind kind = kOrdinal;
  uint16_t ordinal = 0;
  uint32_t id = 0;
  QdNameRef name = nullptr;  // borrowed
};

// Each search answers false when it finds nothing; the chunk raises the error.
class QdChunkObjectLookup {
 public:
  virtual ~QdChunkObjectLookup() = default;
  virtual bool findDefaultStack(QdExecContext &ctx, QdObjectPtr &r_stack) = 0;
  // The stack named from the object found so far; `substack` for the inner part of
  // "stack A of stack B".
  virtual bool findStack(QdExecContext &ctx, const QdObjectPtr &from,
                         const QdChunkSelector &selector, bool substack, QdObjectPtr &r_stack) = 0;
  // With `filter_only` (a card part follows) the background only narrows the stack's cards
  // and the answer is the stack.
  virtual bool findBackground(QdExecContext &ctx, const QdObjectPtr &from,
                              const QdChunkSelector &selector, bool filter_only,
                              QdObjectPtr &r_object) = 0;
  virtual bool findCard(QdExecContext &ctx, const QdObjectPtr &from,
                        const QdChunkSelector &selector, bool marked, QdObjectPtr &r_card) = 0;
  // The current card of a stack; a card or group stays what it is.
  virtual bool findThisCard(QdExecContext &ctx, const QdObjectPtr &from, QdObjectPtr &r_card) = 0;
  // A group or control of the chunk type in a card or group, with the layer qualifier (45,
  // 46 or 0). With `stack_wide`, an id not on the card is looked for in the whole stack.
  virtual bool findControl(QdExecContext &ctx, const QdObjectPtr &container, uint16_t chunk_type,
                           const QdChunkSelector &selector, uint16_t owner_type, bool stack_wide,
                           QdObjectPtr &r_control) = 0;
  // The menu-bar group a "menu" part is looked for in: the focused stack's, else the default
  // one; false when neither lives.
  virtual bool findMenuBar(QdExecContext &ctx, QdObjectPtr &r_group) { return false; }
  // The text of a button, field, image or clip; false for objects that hold none.
  virtual bool copyObjectText(QdExecContext &ctx, const QdObjectPtr &object,
                              QdStringRef *r_text) = 0;
  // Puts text into, before or after (the preposition) the whole text of an object that holds
  // text; false for objects that hold none.
  virtual bool putObjectText(QdExecContext &ctx, const QdObjectPtr &object, uint16_t preposition,
                             QdStringRef text) {
    return false;
  }
  // The objects of the chunk type in a stack, card or group (the owner type 45 or 46 counts
  // only background or card objects); a group does not count itself.
  virtual uint32_t countObjects(QdExecContext &ctx, const QdObjectPtr &object, uint16_t chunk_type,
                                uint16_t owner_type) = 0;
  // A special object: one of the object words (source kinds 5-24) or, for kind 25, the
  // object of an object or text function by its id. False when it is absent.
  virtual bool findSpecialObject(QdExecContext &ctx, uint16_t source_kind, uint16_t function_id,
                                 QdObjectPtr &r_object) {
    return false;
  }
  // The owner of an object, its part kept; false for a main stack and an object with none.
  virtual bool findOwner(QdExecContext &ctx, const QdObjectPtr &object, QdObjectPtr &r_owner) {
    return false;
  }
  // What "the owner of" an object gives as a value: the object's owner property as text.
  virtual bool copyOwnerText(QdExecContext &ctx, const QdObjectPtr &object, QdStringRef *r_text) {
    return false;
  }
  // An audio (43) or video (44) clip of a stack by ordinal, id or name.
  virtual bool findClip(QdExecContext &ctx, const QdObjectPtr &stack, uint16_t chunk_type,
                        const QdChunkSelector &selector, QdObjectPtr &r_clip) {
    return false;
  }
  // A stack read from stack-file text, marked as read from data and, when untrusted (it came
  // from outside), so that it loads no externals and gets no opening messages; a loaded stack
  // of the same name is answered as it is. A lookup that reads no stacks finds none.
  virtual bool buildStackFromText(QdExecContext &ctx, QdStringRef text, bool untrusted,
                                  QdObjectPtr &r_stack) {
    return false;
  }
};

// Null until the stacks library installs its lookups.
extern QdChunkObjectLookup *gChunkObjectLookup;

// The objects the pointer and the keyboard name (the stacks under the pointer and last clicked
// in, the control under the pointer). Null until the interface library installs its answers;
// the stacks library then answers that none of them is there.
typedef bool (*QdChunkPointerObjectFinder)(QdExecContext &ctx, uint16_t source_kind,
                                           uint16_t function_id, QdObjectPtr &r_object);
extern QdChunkPointerObjectFinder gChunkPointerObjectFinder;

// The fields the text functions name: the field last clicked in and the field holding the text
// selection. Null until the fields library installs its answer; until then neither is there.
typedef QdObject *(*QdChunkFieldFinder)(uint16_t function_id);
extern QdChunkFieldFinder gChunkFieldFinder;
// The range, in code units of the field's text, that a text function names in the field (the
// selection, the found text, the word last clicked); false when it names none there. Null
// until the fields library installs it.
typedef bool (*QdChunkFieldRangeFinder)(QdObject *field, uint16_t function_id, uint32_t *r_start,
                                        uint32_t *r_finish);
extern QdChunkFieldRangeFinder gChunkFieldRangeFinder;

// Fetches a url's content for url parts of chunks. Null until the networking library installs
// its fetch; until then no url can be read, as in an engine without networking.
typedef bool (*QdChunkUrlFetcher)(QdExecContext &ctx, QdStringRef url, QdValueRef *r_content);
extern QdChunkUrlFetcher gChunkUrlFetcher;

// Stores into a url for put ("put x into url u", "put x after line 2 of url u"): the whole
// content, or with a range the code units [start, end) of `text`, the content as the chunk
// read it. The preposition is the put command's. Null until the networking library installs
// its store; until then no url can be written.
struct QdChunkUrlRange {
  QdStringRef text;
  uint32_t start;
  uint32_t end;
};
typedef bool (*QdChunkUrlStorer)(QdExecContext &ctx, QdValueRef value, uint16_t preposition,
                                 QdStringRef url, const QdChunkUrlRange *range);
extern QdChunkUrlStorer gChunkUrlStorer;

// Writes into a text chunk of an object ("put x after word 2 of field 1"): the range is the
// object's text as the chunk marked it for writing, with the missing line and item delimiters
// it added. Button and field text are the libraries above's, which install the writer at
// start-up; until then, and for objects that hold no text, it answers false.
struct QdChunkObjectRange;
typedef bool (*QdChunkObjectTextPutter)(QdExecContext &ctx, const QdChunkObjectRange &range,
                                        uint16_t preposition, QdValueRef value);
extern QdChunkObjectTextPutter gChunkObjectTextPutter;
