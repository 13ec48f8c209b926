// The chunk expression node: object parts (stack, background, card, groups, controls), text
// parts (line down to byte) and what they apply to (a variable when the chunk is written to,
// or a source expression). It parses from the chunk words, evaluates to the marked text, and
// stores into or deletes the marked text of a variable. Objects are found through the lookup
// hook the stacks library installs; until then every object part is a stack not found.
#pragma once

#include <stdint.h>

#include "engine/script/chunk_lookup.h"
#include "engine/script/syntax_node.h"
#include "engine/script/text_mark.h"

class QdVarRef;
class QdVariable;

enum : uint16_t {
  kQdParseErrorChunkNotContainer = 35,
  kQdParseErrorChunkBadSource = 36,
  kQdParseErrorChunkOrder = 37,
  kQdParseErrorChunkPreposition = 38,
  kQdParseErrorChunkBadRange = 39,
  kQdParseErrorChunkIncomplete = 41,
  kQdParseErrorChunkBadRangeEnd = 42,
  kQdParseErrorChunkBadPart = 43,
  kQdParseErrorChunkBadVariable = 44,
  kQdParseErrorChunkBadOwner = 290,
  kQdParseErrorChunkOwnerForm = 297,
};

enum : uint16_t {
  kQdExecErrorChunkBackground = 62,
  kQdExecErrorChunkCardPart = 63,
  kQdExecErrorChunkControlPart = 69,
  kQdExecErrorChunkStackPart = 72,
  kQdExecErrorChunkBadUrl = 79,
  kQdExecErrorChunkNoObject = 77,
  kQdExecErrorChunkNoGroup = 87,
  kQdExecErrorChunkNoCard = 88,
  kQdExecErrorChunkNoControl = 89,
  kQdExecErrorChunkNoSpecialObject = 92,
  kQdExecErrorChunkBadCount = 66,
  kQdExecErrorChunkBadSource = 81,
  kQdExecErrorChunkBadMark = 83,
  kQdExecErrorChunkNoStack = 91,
  kQdExecErrorChunkElementValue = 94,
  kQdExecErrorChunkCannotPut = 97,
};

// The first and last text types.
constexpr uint16_t kQdChunkTypeFirstText = kQdChunkTypeLine;
constexpr uint16_t kQdChunkTypeLastText = kQdChunkTypeByte;
constexpr uint16_t kQdChunkTextTypeCount = kQdChunkTypeLastText - kQdChunkTypeFirstText + 1;

struct QdChunkPart {
  uint16_t type = 0;
  uint16_t ownerType = 0;
  uint16_t mode = 0;
  QdExpression *start = nullptr;
  QdExpression *end = nullptr;
  QdChunkPart *next = nullptr;
};

// Deletes the part's expressions and the part.
void QdChunkPartDestroy(QdChunkPart *part);

// A chunk of a variable marked for deletion: the whole variable, or a range of its text (of
// its bytes once a byte part was marked).
struct QdChunkDeletion {
  QdVariable *variable = nullptr;  // the whole variable named, null for an element
  bool whole = false;
  QdRange range = {0, 0};
};
// Moves a later mark of the same variable back by the text an earlier deletion removed.
void QdChunkDeletionFollow(QdChunkDeletion &x_later, const QdChunkDeletion &done);

class QdChunk : public QdExpression {
 public:
  explicit QdChunk(bool is_destination);
  ~QdChunk() override;

  QdParseStatus parse(QdScriptPoint &point, bool the_seen) override;
  void eval(QdExecContext &ctx, QdExecValue &r_value) override;
  QdVarRef *getRootVarRef() override;

  // The first text part in the order byte, codeunit, codepoint, char, item, trueword, word,
  // token, sentence, paragraph, line; 0 with none.
  uint16_t getTextChunkType() const;
  bool hasNoObjectParts() const;
  // Object parts, "me", or a special object word or function that gives an object.
  bool namesObject() const {
    return !hasNoObjectParts() ||
           (sourceKind >= kQdChunkSourceMe && sourceKind != kQdChunkSourceExpression);
  }
  bool hasNoTextParts() const;
  bool isWholeVariable() const;
  // Any text part other than byte; callers that need any text part test byte too.
  bool hasTextParts() const;
  // A text function as the source, or any text part.
  bool hasTextSource() const;
  // The source is a function that names a range of a field's text ("the selection").
  bool isTextFunction() const;
  // A variable with text parts of its own (not taken over from another chunk).
  bool isVariableChunk() const;
  // Lines are the only text part, or the source is a line function ("the clickLine" ...):
  // the line form of text-range properties applies.
  bool isLineChunk() const;
  // Moves the other chunk's text parts over this chunk's parts of the same types.
  void takeTextParts(QdChunk &other);
  QdChunkPart *getTextPart(uint16_t type) const { return text_[type - kQdChunkTypeFirstText]; }

  // The marked text for reading, or for writing (`add_delimiters` adds missing lines and
  // items; `whole` takes the delimiter beside the chunk, as deletion wants).
  bool markTextParts(QdExecContext &ctx, QdTextMark &x_mark);
  bool markText(QdExecContext &ctx, bool add_delimiters, bool whole, QdTextMark &x_mark);

  // Resolves the object parts, in order: the special object or the default stack, the stacks
  // from the outermost in, the background, the card (or the current card when only groups
  // and controls follow), the groups from the outermost in, then the control.
  // A variable or expression alone names the object its value describes ("button 3", a long
  // id); a value that names none is error 69.
  bool getObject(QdExecContext &ctx, QdObjectPtr &r_object);

  // "the number of <type>s of" this chunk: text units of its text, its bytes, the elements
  // of its value, or the objects in the object it names.
  bool countChunks(QdExecContext &ctx, uint16_t chunk_type, uint16_t owner_type,
                   uint32_t &r_count);

  // Puts into, after or before the marked text (prepositions 7, 1, 4).
  bool putValue(QdExecContext &ctx, uint16_t preposition, QdValueRef value);
  // Removes the marked text with the delimiter that goes with it.
  bool deleteText(QdExecContext &ctx);
  // The same in two steps: what to delete is found first, then removed.
  bool markDeletion(QdExecContext &ctx, QdChunkDeletion &r_mark);
  bool deleteMarked(QdExecContext &ctx, const QdChunkDeletion &mark);

  QdChunkPart *stacks = nullptr;
  QdChunkPart *background = nullptr;
  QdChunkPart *card = nullptr;
  QdChunkPart *groups = nullptr;
  QdChunkPart *objects = nullptr;
  QdChunkPart *elements = nullptr;
  QdChunkPart *url = nullptr;
  QdExpression *source = nullptr;
  QdVarRef *variable = nullptr;
  uint16_t sourceKind;
  uint16_t functionId = 0;
  uint16_t flags = 0;
  // The object whose script holds the chunk, for "this me"; not owned.
  QdObject *scriptObject = nullptr;
  // The next chunk of a command's chunk list; the list's holder deletes the chain.
  QdChunk *next = nullptr;

 private:
  QdParseStatus parseFactor(QdScriptPoint &point, bool the_seen, bool allow_comma);
  QdParseStatus parseDestinationVariable(QdScriptPoint &point);
  // "owner" ["of"] followed by the inner chunk, which becomes the source.
  QdParseStatus parseOwner(QdScriptPoint &point, bool the_seen);
  // An optional "()" after a function word that names what the chunk applies to.
  QdParseStatus parseEmptyParentheses(QdScriptPoint &point);
  // A token that names no part: what the chunk applies to, read as one factor of a value.
  QdParseStatus parseValueSource(QdScriptPoint &point, bool the_seen);
  QdParseStatus addPart(QdScriptPoint &point, uint16_t type, uint16_t &x_ordinal,
                        QdChunkPart *&r_part);
  // The text the parts apply to, in a new mark over all of it.
  bool evalText(QdExecContext &ctx, QdTextMark &r_mark);
  // Writing the text of objects waits for the field and button libraries: the object is
  // resolved and the statement fails as not available.
  bool refuseObjectText(QdExecContext &ctx);
  // Puts the value into the whole text of the object the chunk names, when it holds text.
  bool putObjectText(QdExecContext &ctx, uint16_t preposition, QdValueRef value);
  // The url part's content as text.
  bool fetchUrl(QdExecContext &ctx, QdStringRef *r_content);
  // put into, before or after the url part's content, or a text chunk of it.
  bool putIntoUrl(QdExecContext &ctx, uint16_t preposition, QdValueRef value);
  // The stack a chunk reads from the url's content ("stack x of url y").
  bool getStackOfUrl(QdExecContext &ctx, QdObjectPtr &r_stack);
  // The owner of the object the inner chunk of "the owner of" names.
  bool getOwner(QdExecContext &ctx, QdObjectPtr &r_owner);
  bool evalSelector(QdExecContext &ctx, const QdChunkPart &part, uint16_t code,
                    QdChunkSelector &r_selector, QdAutoRef<QdNameRef> &r_name);
  bool isInner(uint16_t type) const;
  bool markParts(QdExecContext &ctx, bool reading, bool add_delimiters, bool whole,
                 QdTextMark &x_mark);
  bool evalPartIndexes(QdExecContext &ctx, const QdChunkPart &part, int32_t &r_first,
                       int32_t &r_last);
  // The object parts from the object the chunk starts from (x_object), the stack parts from
  // `named_stacks` on.
  bool getObjectParts(QdExecContext &ctx, QdChunkPart *named_stacks, QdObjectPtr &x_object);
  bool namesObjectByValue() const;
  bool getObjectOfValue(QdExecContext &ctx, QdObjectPtr &r_object);
  // Whether the object parts are one card named by a constant text or id, so that they name
  // the same card from the same stack until a name, an id or the stack's cards change.
  bool isConstantCardReference() const;

  QdChunkPart *text_[kQdChunkTextTypeCount] = {};
  // The card such a reference found last, with the stack it was found from and the reference
  // generation then; used again only while all three still hold.
  enum : uint8_t { kMemoUnknown, kMemoUsed, kMemoNever };
  uint8_t memoState_ = kMemoUnknown;
  uint32_t memoStartPart_ = 0;
  uint32_t memoPart_ = 0;
  uint64_t memoGeneration_ = 0;
  QdObjectHandle memoStart_;
  QdObjectHandle memoFound_;
};

// Deletes the chunk and every chunk after it.
void QdChunkListDelete(QdChunk *first);

// Makes chunk nodes for the expression parser.
void QdChunkInstall();
