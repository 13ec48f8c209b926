// Resolving the object parts of a chunk through the installed object lookups: which search
// runs for each part, in which order, from which object, and the error when it finds nothing.
#include "engine/script/chunk.h"
#include "engine/script/chunk_text_range.h"
#include "engine/script/script_error_list.h"
#include "engine/script/var_ref.h"

namespace {

constexpr uint16_t kTypeCard = 46;
constexpr uint16_t kTypeLastControl = 60;

// The object words and object functions a lookup answers for.
bool IsSpecialSource(uint16_t kind) {
  return kind >= kQdChunkSourceMenuObject && kind <= kQdChunkSourceFunction;
}

bool Found(QdExecContext &ctx, bool found, uint16_t code) {
  if (!found) ctx.throwError(code);
  return found;
}

}  // namespace

QdChunkObjectLookup *gChunkObjectLookup = nullptr;
QdChunkUrlFetcher gChunkUrlFetcher = nullptr;
QdChunkUrlStorer gChunkUrlStorer = nullptr;
QdChunkPointerObjectFinder gChunkPointerObjectFinder = nullptr;
QdChunkFieldFinder gChunkFieldFinder = nullptr;
QdChunkFieldRangeFinder gChunkFieldRangeFinder = nullptr;
QdChunkObjectTextPutter gChunkObjectTextPutter = nullptr;

bool QdChunk::fetchUrl(QdExecContext &ctx, QdStringRef *r_content) {
  QdAutoRef<QdStringRef> address;
  QdAutoRef<QdValueRef> content;
  if (!ctx.evalExprAsString(url->start, kQdExecErrorChunkBadUrl, &address)) return false;
  if (gChunkUrlFetcher == nullptr || !gChunkUrlFetcher(ctx, address, &content) ||
      !ctx.convertToString(content, r_content))
    return Found(ctx, false, kQdExecErrorChunkBadUrl);
  return true;
}

bool QdChunk::putIntoUrl(QdExecContext &ctx, uint16_t preposition, QdValueRef value) {
  QdAutoRef<QdStringRef> address;
  if (!ctx.evalExprAsString(url->start, kQdExecErrorChunkBadUrl, &address)) return false;
  if (gChunkUrlStorer == nullptr) {
    ctx.throwError(kQdExecErrorChunkCannotPut);
    return false;
  }
  if (hasNoTextParts()) return gChunkUrlStorer(ctx, value, preposition, address, nullptr);
  QdTextMark mark;
  if (!evalText(ctx, mark) || !markText(ctx, true, false, mark)) return false;
  if (mark.data) {
    // Byte ranges of a url's text are not kept apart from its code units.
    ctx.throwError(kQdExecErrorChunkCannotPut);
    return false;
  }
  const QdChunkUrlRange range = {mark.text.get(), mark.start, mark.finish};
  return gChunkUrlStorer(ctx, value, preposition, address, &range);
}

bool QdChunk::getStackOfUrl(QdExecContext &ctx, QdObjectPtr &r_stack) {
  if (stacks == nullptr || stacks->mode != kQdChunkModeExpression)
    return Found(ctx, false, kQdExecErrorChunkStackPart);
  // Reading a stack from a url's content is network access, and what it brings is not to be
  // trusted with externals or opening messages.
  if (!ctx.ensureNetworkAllowed()) return false;
  QdAutoRef<QdStringRef> text;
  if (!fetchUrl(ctx, &text)) return false;
  return Found(ctx,
               gChunkObjectLookup != nullptr &&
                   gChunkObjectLookup->buildStackFromText(ctx, text, true, r_stack),
               kQdExecErrorChunkNoStack);
}

bool QdChunk::evalSelector(QdExecContext &ctx, const QdChunkPart &part, uint16_t code,
                           QdChunkSelector &r_selector, QdAutoRef<QdNameRef> &r_name) {
  if (part.mode == kQdChunkModeId) {
    r_selector.kind = QdChunkSelector::kId;
    return ctx.evalExprAsUInt(part.start, code, &r_selector.id);
  }
  if (part.mode == kQdChunkModeExpression) {
    r_selector.kind = QdChunkSelector::kName;
    if (!ctx.evalExprAsName(part.start, code, &r_name)) return false;
    r_selector.name = r_name;
    return true;
  }
  r_selector.kind = QdChunkSelector::kOrdinal;
  r_selector.ordinal = part.mode;
  return true;
}

// A text of one to nine digits, the first not 0: the same id under every setting.
static bool IsPlainIdText(QdStringRef text) {
  uint32_t length = QdStringGetLength(text);
  if (length == 0 || length > 9) return false;
  for (uint32_t i = 0; i < length; ++i) {
    char16_t c = QdStringGetCharAtIndex(text, i);
    if (c < (i == 0 ? '1' : '0') || c > '9') return false;
  }
  return true;
}

bool QdChunk::isConstantCardReference() const {
  if (url != nullptr || sourceKind != kQdChunkSourceNone || stacks != nullptr ||
      background != nullptr || groups != nullptr || objects != nullptr || card == nullptr ||
      card->next != nullptr || (flags & 1) != 0 || card->start == nullptr)
    return false;
  // A text names the same card, and a number or a plain row of digits gives the same id, under
  // every setting; "window" is whichever card is current.
  QdValueRef value = card->start->getConstantValue();
  if (value == nullptr) return false;
  const QdValueTypeCode type = QdValueGetTypeCode(value);
  if (type == kQdValueTypeCodeNumber) return card->mode == kQdChunkModeId;
  if (type != kQdValueTypeCodeString && type != kQdValueTypeCodeName) return false;
  QdStringRef text = type == kQdValueTypeCodeName ? QdNameGetString(static_cast<QdNameRef>(value))
                                                  : static_cast<QdStringRef>(value);
  if (card->mode == kQdChunkModeId) return IsPlainIdText(text);
  return card->mode == kQdChunkModeExpression &&
         !QdStringIsEqualTo(text, QdSTR("window"), kQdStringOptionCompareCaseless);
}

bool QdChunk::getObject(QdExecContext &ctx, QdObjectPtr &r_object) {
  if (memoState_ == kMemoUsed && sourceKind == kQdChunkSourceNone &&
      gChunkObjectLookup != nullptr && gChunkObjectLookup->findDefaultStack(ctx, r_object)) {
    if (memoGeneration_ == gObjectReferenceGeneration && memoStart_.refersTo(r_object.object) &&
        memoStartPart_ == r_object.partId && memoFound_.isValid()) {
      r_object = {memoFound_.get(), memoPart_};
      return true;
    }
    const QdObjectPtr start = r_object;
    if (!getObjectParts(ctx, stacks, r_object)) return false;
    memoGeneration_ = gObjectReferenceGeneration;
    memoStart_.assign(start.object);
    memoStartPart_ = start.partId;
    memoFound_.assign(r_object.object);
    memoPart_ = r_object.partId;
    return true;
  }
  if (memoState_ == kMemoUnknown) {
    memoState_ = isConstantCardReference() ? kMemoUsed : kMemoNever;
    if (memoState_ == kMemoUsed) return getObject(ctx, r_object);
  }
  if (namesObjectByValue()) return getObjectOfValue(ctx, r_object);
  QdChunkPart *named_stacks = stacks;
  if (url != nullptr && !hasNoObjectParts()) {
    if (!getStackOfUrl(ctx, r_object)) return false;
    named_stacks = stacks->next;
  } else if (sourceKind == kQdChunkSourceMe) {
    r_object = {ctx.getObject(), ctx.getPartId()};
    if (r_object.object == nullptr) return Found(ctx, false, kQdExecErrorChunkNoSpecialObject);
  } else if (sourceKind == kQdChunkSourceThisMe) {
    r_object = {scriptObject, 0};
    if (r_object.object == nullptr) return Found(ctx, false, kQdExecErrorChunkNoSpecialObject);
  } else if (sourceKind == kQdChunkSourceOwner) {
    if (!getOwner(ctx, r_object)) return false;
  } else if (IsSpecialSource(sourceKind)) {
    if (!Found(ctx,
               gChunkObjectLookup != nullptr &&
                   gChunkObjectLookup->findSpecialObject(ctx, sourceKind, functionId, r_object),
               kQdExecErrorChunkNoSpecialObject))
      return false;
  } else if (gChunkObjectLookup == nullptr ||
             !gChunkObjectLookup->findDefaultStack(ctx, r_object)) {
    // Without the stacks library there is no default stack to start from.
    return Found(ctx, false, kQdExecErrorChunkNoStack);
  }
  return getObjectParts(ctx, named_stacks, r_object);
}

bool QdChunk::getObjectParts(QdExecContext &ctx, QdChunkPart *named_stacks, QdObjectPtr &r_object) {
  if (hasNoObjectParts()) return true;
  // A special object that is a control (other than a group) is the answer on its own; the
  // object parts only narrow down from a stack, card or group.
  QdChunkType found_type = r_object.object->getChunkType();
  if (sourceKind != kQdChunkSourceNone && found_type > kQdChunkTypeGroup &&
      found_type <= kTypeLastControl)
    return true;
  if (gChunkObjectLookup == nullptr) return Found(ctx, false, kQdExecErrorChunkNoStack);
  QdChunkObjectLookup &lookup = *gChunkObjectLookup;
  QdChunkSelector selector;
  QdAutoRef<QdNameRef> name;
  if (objects != nullptr &&
      (objects->type == kQdChunkTypeAudioClip || objects->type == kQdChunkTypeVideoClip)) {
    // A clip belongs to a stack: the stack parts apply, then the clip is looked for there.
    for (QdChunkPart *part = named_stacks; part != nullptr; part = part->next) {
      if (!evalSelector(ctx, *part, kQdExecErrorChunkStackPart, selector, name) ||
          !Found(ctx, lookup.findStack(ctx, r_object, selector, part != stacks, r_object),
                 kQdExecErrorChunkNoStack))
        return false;
    }
    return evalSelector(ctx, *objects, kQdExecErrorChunkControlPart, selector, name) &&
           Found(ctx, lookup.findClip(ctx, r_object, objects->type, selector, r_object),
                 kQdExecErrorChunkNoControl);
  }
  for (QdChunkPart *part = named_stacks; part != nullptr; part = part->next) {
    if (!evalSelector(ctx, *part, kQdExecErrorChunkStackPart, selector, name) ||
        !Found(ctx, lookup.findStack(ctx, r_object, selector, part != stacks, r_object),
               kQdExecErrorChunkNoStack))
      return false;
  }
  if (background != nullptr) {
    if (!evalSelector(ctx, *background, kQdExecErrorChunkBackground, selector, name))
      return false;
    // Before a card part the background only narrows the cards counted; finding none is no
    // error then.
    bool found = lookup.findBackground(ctx, r_object, selector, card != nullptr, r_object);
    if (card == nullptr && !Found(ctx, found, kQdExecErrorChunkNoGroup)) return false;
  }
  if (card != nullptr) {
    if (!evalSelector(ctx, *card, kQdExecErrorChunkCardPart, selector, name) ||
        !Found(ctx, lookup.findCard(ctx, r_object, selector, (flags & 1) != 0, r_object),
               kQdExecErrorChunkNoCard))
      return false;
  } else if (groups != nullptr || objects != nullptr) {
    if (!Found(ctx, lookup.findThisCard(ctx, r_object, r_object), kQdExecErrorChunkNoCard))
      return false;
  }
  // A group by id falls back to the whole stack only when a stack is named and no card is;
  // a control by id whenever no card is named.
  for (QdChunkPart *part = groups; part != nullptr; part = part->next) {
    bool stack_wide = part->mode == kQdChunkModeId && stacks != nullptr && card == nullptr;
    if (!evalSelector(ctx, *part, kQdExecErrorChunkBackground, selector, name) ||
        !Found(ctx,
               lookup.findControl(ctx, r_object, part->type, selector, part->ownerType,
                                  stack_wide, r_object),
               kQdExecErrorChunkNoGroup))
      return false;
  }
  for (QdChunkPart *part = objects; part != nullptr; part = part->next) {
    // A menu is a menu button of the menu bar, whatever object the chunk found so far.
    if (part->type == kQdChunkTypeMenu &&
        !Found(ctx, lookup.findMenuBar(ctx, r_object), kQdExecErrorChunkNoGroup))
      return false;
    QdChunkType container = r_object.object->getChunkType();
    if (container != kTypeCard && container != kQdChunkTypeGroup)
      return Found(ctx, false, kQdExecErrorChunkElementValue);
    bool stack_wide = part->mode == kQdChunkModeId && card == nullptr;
    if (!evalSelector(ctx, *part, kQdExecErrorChunkControlPart, selector, name) ||
        !Found(ctx,
               lookup.findControl(ctx, r_object, part->type, selector, part->ownerType,
                                  stack_wide, r_object),
               kQdExecErrorChunkNoControl))
      return false;
  }
  return true;
}

bool QdChunk::namesObjectByValue() const {
  return (sourceKind == kQdChunkSourceVariable || sourceKind == kQdChunkSourceExpression) &&
         hasNoObjectParts() && hasNoTextParts() && url == nullptr && elements == nullptr;
}

bool QdChunk::getObjectOfValue(QdExecContext &ctx, QdObjectPtr &r_object) {
  QdExpression *from = variable != nullptr ? static_cast<QdExpression *>(variable) : source;
  QdAutoRef<QdStringRef> text;
  if (from == nullptr || !ctx.evalExprAsString(from, kQdExecErrorChunkControlPart, &text))
    return false;
  QdScriptPoint point;
  point.initFromContextAndString(ctx, text);
  QdChunk described(false);
  // The text is data: it parses quietly, and must be one whole object reference.
  ++gErrorLock;
  QdTokenClass token_class;
  const bool parsed = described.parse(point, false) == kQdParseStatusNormal &&
                      point.next(token_class) == kQdParseStatusEndOfFile &&
                      described.namesObject() && described.hasNoTextParts();
  --gErrorLock;
  if (parsed && described.getObject(ctx, r_object) && r_object.object != nullptr) return true;
  ctx.throwError(kQdExecErrorChunkControlPart, text.get());
  return false;
}

bool QdChunk::getOwner(QdExecContext &ctx, QdObjectPtr &r_owner) {
  // The inner chunk raises its own error when it names nothing; one that names no object at
  // all (a bare value) has no owner to give.
  QdObjectPtr inner;
  auto *of = static_cast<QdChunk *>(source);
  if (!of->getObject(ctx, inner)) return false;
  if (inner.object == nullptr) return Found(ctx, false, kQdExecErrorChunkControlPart);
  return Found(ctx,
               gChunkObjectLookup != nullptr && gChunkObjectLookup->findOwner(ctx, inner, r_owner),
               kQdExecErrorChunkNoSpecialObject);
}

bool QdChunk::putObjectText(QdExecContext &ctx, uint16_t preposition, QdValueRef value) {
  if (hasTextSource()) {
    // A range of the object's text, its missing lines and items made.
    QdChunkObjectRange range;
    if (!QdChunkMarkObjectRange(ctx, *this, true, range)) return false;
    if (gChunkObjectTextPutter != nullptr &&
        gChunkObjectTextPutter(ctx, range, preposition, value))
      return !ctx.hasError();
    if (!ctx.hasError()) ctx.throwError(kQdExecErrorChunkCannotPut);
    return false;
  }
  QdObjectPtr object;
  if (!getObject(ctx, object)) return false;
  QdAutoRef<QdStringRef> text;
  if (hasNoTextParts() && object.object != nullptr && gChunkObjectLookup != nullptr &&
      ctx.convertToString(value, &text) &&
      gChunkObjectLookup->putObjectText(ctx, object, preposition, text.get()))
    return !ctx.hasError();
  if (!ctx.hasError()) ctx.throwError(kQdExecErrorNotAvailable);
  return false;
}

bool QdChunk::refuseObjectText(QdExecContext &ctx) {
  QdObjectPtr object;
  if (!getObject(ctx, object)) return false;
  ctx.throwError(kQdExecErrorNotAvailable);
  return false;
}
