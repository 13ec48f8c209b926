// The object lookups chunk expressions resolve their object parts through. Stacks, cards,
// groups and controls live in libraries above the script core, so the core declares the
// searches it needs here and the stacks library installs them at start-up; the chunk decides
// which search runs, on what, in which order and with which error, and the lookup only finds.
#pragma once

#include <stdint.h>

#include "engine/object/object.h"
#include "engine/script/exec_context.h"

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
  // The text of a button, field, image or clip; false for objects that hold none.
  virtual bool copyObjectText(QdExecContext &ctx, const QdObjectPtr &object,
                              QdStringRef *r_text) = 0;
  // The objects of the chunk type in a stack, card or group (the owner type 45 or 46 counts
  // only background or card objects); a group does not count itself.
  virtual uint32_t countObjects(QdExecContext &ctx, const QdObjectPtr &object,
                                uint16_t chunk_type, uint16_t owner_type) = 0;
  // A stack read from stack-file text. An untrusted stack (one that came over the network)
  // loads no externals and gets no opening messages. A lookup that reads no stacks finds none.
  virtual bool buildStackFromText(QdExecContext &ctx, QdStringRef text, bool untrusted,
                                  QdObjectPtr &r_stack) {
    return false;
  }
};

// Null until the stacks library installs its lookups.
extern QdChunkObjectLookup *gChunkObjectLookup;

// Fetches a url's content for url parts of chunks. Null until the networking library installs
// its fetch; until then no url can be read, as in an engine without networking.
typedef bool (*QdChunkUrlFetcher)(QdExecContext &ctx, QdStringRef url, QdValueRef *r_content);
extern QdChunkUrlFetcher gChunkUrlFetcher;
