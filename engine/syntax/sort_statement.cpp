// Parsing and running of sort (see sort_statement.h).
#include "engine/syntax/sort_statement.h"

#include "engine/exec/exec.h"
#include "engine/script/script.h"
#include "engine/stack/stack.h"
#include "engine/text/text.h"

namespace {

// Reads the sort options, container and key in a loose order, then sorts by one of three routes.
// Cards are sorted by their stack, a whole field sorts its own paragraphs, and any other container
// is read as text, sorted and written back. The unit, direction and comparison gathered by parse
// are passed unchanged to the first two routes' objects or to the text sorter, apart from a
// missing unit, which counts as lines.
enum : uint16_t {
  kParseErrorSortKey = 383,
  kParseErrorSortContainer = 384,
  kParseErrorSortNothing = 385,
  kExecErrorSortText = 550,
  kExecErrorSortFailed = 551,
};

// The option words; each sets the unit, the direction or the comparison by its value.
struct Option {
  const char *word;
  uint32_t value;
};

const Option kOptions[] = {
    {"lines", QdSortStatement::kLines},
    {"items", QdSortStatement::kItems},
    {"cards", QdSortStatement::kCards},
    {"cds", QdSortStatement::kCards},
    {"marked", QdSortStatement::kMarkedCards},
    {"ascending", kQdSortAscending},
    {"descending", kQdSortDescending},
    {"text", kQdSortText},
    {"binary", kQdSortBinary},
    {"numeric", kQdSortNumeric},
    {"international", kQdSortInternational},
    {"datetime", kQdSortDateTime},
};

}  // namespace

QdParseStatus QdSortStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  while (!QdParseAtLineEnd(point)) {
    bool option = false;
    // One word is matched per pass and the outer loop then starts over, so options may come in any
    // order, before or after the container. Of two directions or two comparisons, the later one
    // wins.
    for (const Option &o : kOptions) {
      if (!QdParseSkipWord(point, o.word)) continue;
      option = true;
      if (o.value == kQdSortAscending || o.value == kQdSortDescending)
        direction_ = o.value;
      else if (o.value >= kQdSortText && o.value <= kQdSortDateTime)
        comparison_ = o.value;
      else if (o.value != kCards || unit_ != kMarkedCards)  // "marked cards" stays marked
        unit_ = o.value;
      break;
    }
    if (option) continue;
    // The key ends the statement: nothing after it is read as an option or a container.
    if (QdParseSkipWord(point, "by")) {
      if (point.parseExpression(false, true, key_) != kQdParseStatusNormal)
        return QdParseFail(point, kParseErrorSortKey);
      break;
    }
    bool of = QdParseSkipWord(point, "of") || QdParseSkipWord(point, "in");
    // With a container already held, an unknown word ends the statement and is left unread, but
    // "of" or "in" would start a second container and is an error.
    if (container_ != nullptr) {
      if (!of) break;
      return QdParseFail(point, kParseErrorSortContainer);
    }
    // The chunk's own codes are held back: the statement reports its container code alone.
    container_ = new QdChunk(true);
    ++gErrorLock;
    QdParseStatus status = container_->parse(point, false);
    --gErrorLock;
    if (status != kQdParseStatusNormal) return QdParseFail(point, kParseErrorSortContainer);
  }
  bool cards = unit_ == kCards || unit_ == kMarkedCards;
  // "sort cards" is complete by itself and "sort by" with a key is too, but "sort lines" names
  // nothing to sort and fails.
  if (container_ == nullptr && key_ == nullptr && !cards)
    return QdParseFail(point, kParseErrorSortNothing);
  return kQdParseStatusNormal;
}

void QdSortStatement::exec(QdExecContext &ctx) {
  // A missing container means cards whatever the unit, which is how "sort by" with a key reaches
  // the default stack.
  bool cards = unit_ == kCards || unit_ == kMarkedCards || container_ == nullptr;
  if (cards) {
    QdObjectPtr stack;
    bool found = container_ != nullptr ? container_->getObject(ctx, stack)
                                       : gChunkObjectLookup != nullptr &&
                                             gChunkObjectLookup->findDefaultStack(ctx, stack);
    // The stack sorts its own cards, marked ones only when asked.
    if (!found || stack.object->getChunkType() != kQdChunkTypeStack ||
        !static_cast<QdStack *>(stack.object)
             ->sortCards(ctx, direction_, comparison_, key_, unit_ == kMarkedCards)) {
      ctx.throwError(kExecErrorSortFailed);
    }
    return;
  }
  // A whole field sorts its own paragraphs, so sorted lines keep their styles.
  if (container_->namesObject() && container_->hasNoTextParts()) {
    QdObjectPtr object;
    // The lookup runs on a copied context with errors locked, because failing here is no error
    // yet: the text route below evaluates the container again and reports for itself.
    ++gErrorLock;
    QdExecContext probe(ctx);
    const bool found = container_->getObject(probe, object);
    --gErrorLock;
    // An object that is not a field gives null and falls through to the text route.
    if (auto *field = found ? dynamic_cast<QdField *>(object.object) : nullptr) {
      if (!field->sort(ctx, object.partId, unit_ == kItems ? kItems : kLines, direction_,
                       comparison_, key_)) {
        ctx.throwError(kExecErrorSortFailed);
      }
      return;
    }
  }
  QdAutoRef<QdStringRef> text;
  if (!ctx.evalExprAsString(container_, kExecErrorSortText, &text)) return;
  QdAutoRef<QdStringRef> sorted;
  if (!QdExecInterfaceSortText(ctx, text, unit_ == kItems ? kQdSortUnitItems : kQdSortUnitLines,
                               direction_, comparison_, key_, &sorted)) {
    ctx.throwError(kExecErrorSortFailed);
    return;
  }
  // Text already in order is not stored again, so the container is written just when the sort
  // changed something.
  if (QdStringIsEqualTo(sorted, text, kQdStringOptionCompareExact)) return;
  if (!container_->putValue(ctx, kQdPrepositionInto, sorted)) ctx.throwError(kExecErrorSortFailed);
}

void QdSyntaxRegisterSortStatement() {
  QdSyntaxRegisterStatement(kQdCommandIdSort,
                            [](QdCommandId) -> QdStatement * { return new QdSortStatement; });
}
