// The boundary search of text chunks, index and ordinal resolution over a mark's range, the
// missing delimiters of writes and the counting of units.
#include "engine/script/text_mark.h"

#include "engine/script/chunk.h"
#include "engine/script/chunk_position_cache.h"
#include "engine/script/token_chunk_iterator.h"

namespace {

QdRange ClampRange(QdRange range, uint32_t length) {
  uint32_t offset = range.offset < length ? range.offset : length;
  uint32_t room = length - offset;
  return QdRangeMake(offset, range.length < room ? range.length : room);
}

bool IsWhite(QdStringRef text, uint32_t index) {
  return QdUnicodeIsWhitespace(QdStringGetCharAtIndex(text, index));
}

QdStringRef DelimiterOf(QdExecContext &ctx, uint16_t type) {
  return type == kQdChunkTypeLine ? ctx.getLineDelimiter() : ctx.getItemDelimiter();
}

bool FindIn(QdExecContext &ctx, QdStringRef text, uint32_t from, uint32_t end, QdStringRef needle,
            QdRange *r_found) {
  if (from >= end || QdStringGetLength(needle) == 0) return false;
  return QdStringFind(text, QdRangeMake(from, end - from), needle, ctx.getStringOptions(),
                      r_found) &&
         r_found->length != 0;
}

// The remembered position of the key nearest before unit `first`, else the range's start.
QdChunkPosition KnownPosition(const QdChunkPositionWalk &walk, uint32_t first, uint32_t offset) {
  QdChunkPosition known;
  if (!walk.find(first, &known)) known = {0, offset, 0};
  return known;
}

void MarkDelimited(QdExecContext &ctx, QdStringRef text, uint32_t offset, uint32_t end,
                   uint16_t type, uint32_t first, uint32_t count, bool whole, bool inner,
                   uint32_t *r_start, uint32_t *r_finish, uint32_t *r_missing) {
  QdStringRef delimiter = DelimiterOf(ctx, type);
  QdChunkPositionKey key;
  QdChunkPositionWalk walk(QdChunkPositionKeyMake(ctx, text, type, offset, end, &key), key);
  QdChunkPosition known = KnownPosition(walk, first, offset);
  uint32_t position = known.position;
  uint32_t before_length = known.before;
  QdRange found;
  for (uint32_t i = known.index; i < first; ++i) {
    if (!FindIn(ctx, text, position, end, delimiter, &found)) {
      position = end;
      *r_missing = first - i;
      before_length = 0;
      break;
    }
    position = found.offset + found.length;
    before_length = found.length;
    walk.pass(i + 1, position, before_length);
  }
  if (*r_missing == 0) walk.store({first, position, before_length});
  uint32_t start = position;
  uint32_t finish = end;
  uint32_t after_length = 0;
  for (uint32_t i = 0; i < count; ++i) {
    if (!FindIn(ctx, text, position, end, delimiter, &found)) break;
    if (i + 1 == count) {
      finish = found.offset;
      after_length = found.length;
    }
    position = found.offset + found.length;
  }
  if (whole && !inner) {
    if (after_length != 0) {
      finish += after_length;
    } else if (start > offset && *r_missing == 0 && before_length != 0) {
      start -= before_length;
    }
  }
  *r_start = start;
  *r_finish = finish;
}

bool IsParagraphEnd(char16_t unit) {
  return unit == u'\n' || unit == 0x2029;
}

void MarkParagraphs(QdExecContext &ctx, QdStringRef text, uint32_t offset, uint32_t end,
                    uint32_t first, uint32_t count, bool whole, bool inner, uint32_t *r_start,
                    uint32_t *r_finish, uint32_t *r_missing) {
  QdChunkPositionKey key;
  QdChunkPositionWalk walk(
      QdChunkPositionKeyMake(ctx, text, kQdChunkTypeParagraph, offset, end, &key), key);
  QdChunkPosition known = KnownPosition(walk, first, offset);
  uint32_t position = known.position;
  for (uint32_t i = known.index; i < first; ++i) {
    while (position < end && QdStringGetCharAtIndex(text, position) != u'\n') ++position;
    if (position >= end) {
      *r_missing = first - i;
      break;
    }
    ++position;
    walk.pass(i + 1, position, 0);
  }
  if (*r_missing == 0) walk.store({first, position, 0});
  uint32_t start = position;
  uint32_t finish = position;
  for (uint32_t i = 0; i < count && finish < end; ++i) {
    if (i > 0) ++finish;
    while (finish < end && !IsParagraphEnd(QdStringGetCharAtIndex(text, finish))) ++finish;
  }
  if (whole && !inner) {
    if (finish < end)
      ++finish;
    else if (start > offset && *r_missing == 0)
      --start;
  }
  *r_start = start;
  *r_finish = finish;
}

void MarkWords(QdExecContext &ctx, QdStringRef text, uint32_t offset, uint32_t end, uint32_t first,
               uint32_t count, bool whole, bool inner, uint32_t *r_start, uint32_t *r_finish) {
  QdStringRef line_delimiter = ctx.getLineDelimiter();
  QdStringOptions options = ctx.getStringOptions();
  // A word's start depends only on where the skip stands, so the skip may resume at a start
  // an earlier look-up in the same range remembered.
  QdChunkPositionKey key;
  QdChunkPositionWalk walk(QdChunkPositionKeyMake(ctx, text, kQdChunkTypeWord, offset, end, &key),
                           key);
  QdChunkPosition known;
  uint32_t position = offset;
  uint32_t skipped = 0;
  if (walk.find(first, &known)) {
    position = known.position;
    skipped = known.index;
  } else {
    while (position < end && IsWhite(text, position)) ++position;
  }
  for (uint32_t i = skipped; i < first && position < end; ++i) {
    QdChunkSkipWord(text, line_delimiter, options, false, &position);
    while (position < end && IsWhite(text, position)) ++position;
    if (position < end) walk.pass(i + 1, position, 0);
  }
  if (position < end) walk.store({first, position, 0});
  uint32_t start = position < end ? position : end;
  for (uint32_t i = 0; i < count && position < end; ++i) {
    QdChunkSkipWord(text, line_delimiter, options, false, &position);
    if (i + 1 < count)
      while (position < end && IsWhite(text, position)) ++position;
  }
  uint32_t finish = position < end ? position : end;
  if (!whole || inner) {
    while (finish > start && IsWhite(text, finish - 1)) --finish;
  } else {
    uint32_t after = finish;
    while (after < end && IsWhite(text, after)) ++after;
    if (after < end) {
      finish = after;
    } else {
      while (start > offset && IsWhite(text, start - 1)) --start;
    }
  }
  *r_start = start;
  *r_finish = finish;
}

// The tokenizer looks at most this many units past where it stops (a character after the one
// it stands on, each up to a surrogate pair).
constexpr uint32_t kTokenLookahead = 8;

// Tokens; a remembered position is where the tokenizer stood before a token. The tokens are
// read in windows of the text from there, each twice as long as the last, so that a look-up
// converts only about as much text as it walks. A window answers for a token only when the
// tokenizer stopped well before the window's end, having read nothing the window lacks;
// otherwise a longer window reads that token again.
void MarkTokens(QdExecContext &ctx, QdStringRef text, uint32_t offset, uint32_t end, uint32_t first,
                uint32_t count, uint32_t *r_start, uint32_t *r_finish) {
  QdChunkPositionKey key;
  QdChunkPositionWalk walk(QdChunkPositionKeyMake(ctx, text, kQdChunkTypeToken, offset, end, &key),
                           key);
  QdChunkPosition known = KnownPosition(walk, first, offset);
  *r_start = *r_finish = end;
  uint32_t index = known.index;  // the token the tokenizer reads next
  uint32_t position = known.position;
  uint32_t last = first + (count > 0 ? count - 1 : 0);
  uint32_t window = 256;
  for (;;) {
    uint32_t window_end = end - position > window ? position + window : end;
    bool final = window_end == end;
    QdTokenChunkIterator tokens(text, QdRangeMake(position, window_end - position));
    bool grow = false;
    while (index <= last) {
      uint32_t resume = tokens.getResumeOffset();
      bool read = tokens.next();
      if (!final && (!read || tokens.getResumeOffset() + kTokenLookahead > window_end)) {
        position = resume;
        grow = true;
        break;
      }
      if (!read) {
        // No token `first`: the span stays at the end. Fewer tokens than asked for after it:
        // the span runs to the end of the last one.
        return;
      }
      QdRange chunk = tokens.getChunk();
      walk.pass(index, resume, 0);
      if (index == first) {
        walk.store({first, resume, 0});
        *r_start = chunk.offset;
      }
      *r_finish = chunk.offset + chunk.length;
      ++index;
    }
    if (!grow) return;
    window = window < UINT32_MAX / 2 ? window * 2 : UINT32_MAX;
  }
}

// Sentences, true words, characters and code points, mapped over the range's own text. The
// boundaries after the start of one of these units do not depend on the text before it, so
// the mapping may start at a unit's start an earlier look-up remembered.
void MarkMapped(QdExecContext &ctx, uint16_t type, QdStringRef text, uint32_t offset, uint32_t end,
                uint32_t first, uint32_t count, uint32_t *r_start, uint32_t *r_finish) {
  *r_start = *r_finish = end;
  if ((type == kQdChunkTypeCharacter && QdStringIsTrivial(text)) ||
      (type == kQdChunkTypeCodePoint && QdStringIsBasic(text))) {
    *r_start = offset + first;
    *r_finish = offset + first + count;
    return;
  }
  QdChunkPositionKey key;
  QdChunkPositionWalk walk(QdChunkPositionKeyMake(ctx, text, type, offset, end, &key), key);
  QdChunkPosition known = KnownPosition(walk, first, offset);
  QdRange units = QdRangeMake(first - known.index, count);
  QdRange rest = QdRangeMake(known.position, end - known.position);
  QdRange mapped;
  if (type == kQdChunkTypeSentence || type == kQdChunkTypeTrueWord) {
    // The break walk reads the rest of the range in place.
    bool mapped_ok =
        type == kQdChunkTypeSentence
            ? QdStringMapSentenceIndicesWithin(text, kQdDefaultLocale, rest, units, &mapped)
            : QdStringMapTrueWordIndicesWithin(text, kQdDefaultLocale, rest, units, &mapped);
    if (!mapped_ok) return;
  } else {
    QdAutoRef<QdStringRef> part;
    if (!QdStringCopySubstring(text, rest, &part) ||
        !QdStringMapIndices(part,
                            type == kQdChunkTypeCharacter ? kQdStringIndexKindCharacter
                                                          : kQdStringIndexKindCodepoint,
                            units, &mapped))
      return;
    mapped.offset += known.position;
  }
  *r_start = mapped.offset;
  *r_finish = mapped.offset + mapped.length;
  if (*r_start < end) walk.store({first, *r_start, 0});
}

struct CountContext {
  QdExecContext *ctx;
  QdStringRef text;
  uint16_t type;
  QdRange range;
};

int32_t CountInMark(void *context, const QdRange *) {
  auto *count = static_cast<CountContext *>(context);
  uint32_t total = QdExecCountTextChunks(*count->ctx, count->type, count->text, count->range);
  return total > INT32_MAX ? INT32_MAX : static_cast<int32_t>(total);
}

bool AddMissingDelimiters(QdExecContext &ctx, uint16_t type, uint32_t missing, QdTextMark &x_mark) {
  if (missing == 0 || (type != kQdChunkTypeLine && type != kQdChunkTypeItem)) return true;
  QdStringRef delimiter = DelimiterOf(ctx, type);
  uint32_t length = QdStringGetLength(delimiter);
  // A text no chunk index could reach the end of is refused before any of it is built.
  if (length != 0 && missing > (INT32_MAX - QdStringGetLength(x_mark.text)) / length) {
    ctx.throwError(kQdExecErrorChunkBadMark);
    return false;
  }
  // The run of delimiters is built once and inserted once, so many missing lines cost one
  // move of the text after them.
  QdAutoRef<QdStringRef> run;
  QdStringRef copy;
  bool made = QdStringCreateMutable(missing * length, &run);
  for (uint32_t i = 0; made && i < missing; ++i) made = QdStringAppend(run, delimiter);
  if (!made || !QdStringMutableCopy(x_mark.text, &copy)) {
    ctx.setStatus(kQdExecStatusError);
    return false;
  }
  x_mark.text.reset(copy);
  if (!QdStringInsert(copy, x_mark.finish, run)) {
    ctx.setStatus(kQdExecStatusError);
    return false;
  }
  x_mark.start += missing * length;
  x_mark.finish += missing * length;
  x_mark.insertedLength += missing * length;
  return true;
}

// Replaces the mark's range by the chunk at the 0-based first index.
bool MarkResolved(QdExecContext &ctx, uint16_t type, uint32_t first, uint32_t count,
                  bool add_delimiters, bool whole, bool inner, QdTextMark &x_mark) {
  uint32_t missing = 0;
  QdExecMarkTextChunkInRange(ctx, x_mark.text, QdTextMarkGetRange(x_mark), type, first, count,
                             &x_mark.start, &x_mark.finish, whole, inner, &missing);
  return !add_delimiters || AddMissingDelimiters(ctx, type, missing, x_mark);
}

}  // namespace

QdTextUnit QdTextChunkTypeToUnit(uint16_t chunk_type) {
  static const QdTextUnit kUnits[] = {
      kQdTextUnitLine,      kQdTextUnitParagraph, kQdTextUnitSentence, kQdTextUnitItem,
      kQdTextUnitWord,      kQdTextUnitTrueWord,  kQdTextUnitToken,    kQdTextUnitCharacter,
      kQdTextUnitCodepoint, kQdTextUnitCodeunit,  kQdTextUnitByte,
  };
  return kUnits[chunk_type - kQdChunkTypeLine];
}

void QdExecMarkTextChunkInRange(QdExecContext &ctx, QdStringRef string, QdRange range,
                                uint16_t chunk_type, uint32_t first, uint32_t count,
                                uint32_t *r_start, uint32_t *r_finish, bool whole, bool inner,
                                uint32_t *r_missing) {
  uint32_t length = QdStringGetLength(string);
  uint32_t offset = range.offset < length ? range.offset : length;
  uint32_t end = range.length < length - offset ? offset + range.length : length;
  *r_missing = 0;
  // No units of any type but chars and words is the empty span at the start of the whole
  // string, not of the range: a write there adds no delimiters.
  if (count == 0 && chunk_type != kQdChunkTypeCharacter && chunk_type != kQdChunkTypeWord) {
    *r_start = *r_finish = 0;
    return;
  }
  switch (chunk_type) {
    case kQdChunkTypeLine:
    case kQdChunkTypeItem:
      MarkDelimited(ctx, string, offset, end, chunk_type, first, count, whole, inner, r_start,
                    r_finish, r_missing);
      break;
    case kQdChunkTypeParagraph:
      MarkParagraphs(ctx, string, offset, end, first, count, whole, inner, r_start, r_finish,
                     r_missing);
      break;
    case kQdChunkTypeWord:
      MarkWords(ctx, string, offset, end, first, count, whole, inner, r_start, r_finish);
      break;
    case kQdChunkTypeToken:
      MarkTokens(ctx, string, offset, end, first, count, r_start, r_finish);
      break;
    case kQdChunkTypeCodeUnit:
      *r_start = first < end - offset ? offset + first : end;
      *r_finish = count < end - *r_start ? *r_start + count : end;
      break;
    default:
      MarkMapped(ctx, chunk_type, string, offset, end, first, count, r_start, r_finish);
  }
  if (*r_start > end) *r_start = end;
  if (*r_finish > end) *r_finish = end;
}

bool QdMarkTextChunk(QdExecContext &ctx, uint16_t chunk_type, int32_t first, int32_t last,
                     bool add_delimiters, bool whole, bool inner, QdTextMark &x_mark) {
  CountContext count = {&ctx, x_mark.text, chunk_type, QdTextMarkGetRange(x_mark)};
  uint32_t index = 0, units = 0;
  QdChunkResolveRange(CountInMark, &count, nullptr, first, last, false, false, false, &index,
                      &units);
  return MarkResolved(ctx, chunk_type, index, units, add_delimiters, whole, inner, x_mark);
}

namespace {

// The 0-based index and count of an ordinal; only last, middle and any ask for the total.
template <typename Total>
bool ResolveOrdinal(QdExecContext &ctx, uint16_t ordinal, Total total_of, uint32_t *r_index,
                    uint32_t *r_count) {
  *r_index = 0;
  *r_count = 1;
  if (ordinal >= kQdChunkModeFirst && ordinal <= kQdChunkModeTenth) {
    *r_index = ordinal - kQdChunkModeFirst;
    return true;
  }
  if (ordinal != kQdChunkModeLast && ordinal != kQdChunkModeMiddle && ordinal != kQdChunkModeAny) {
    ctx.throwError(kQdExecErrorChunkBadExtents);
    return false;
  }
  uint32_t total = total_of();
  if (total == 0) {
    *r_count = 0;
  } else if (ordinal == kQdChunkModeLast) {
    *r_index = total - 1;
  } else if (ordinal == kQdChunkModeMiddle) {
    *r_index = total / 2;
  } else {
    int32_t pick = QdRandomInteger(total > INT32_MAX ? INT32_MAX : static_cast<int32_t>(total));
    *r_index = pick > 0 ? static_cast<uint32_t>(pick) - 1 : 0;
  }
  return true;
}

}  // namespace

bool QdMarkTextChunkByOrdinal(QdExecContext &ctx, uint16_t chunk_type, uint16_t ordinal,
                              bool add_delimiters, bool whole, bool inner, QdTextMark &x_mark) {
  uint32_t index, units;
  auto total = [&] {
    return QdExecCountTextChunks(ctx, chunk_type, x_mark.text, QdTextMarkGetRange(x_mark));
  };
  return ResolveOrdinal(ctx, ordinal, total, &index, &units) &&
         MarkResolved(ctx, chunk_type, index, units, add_delimiters, whole, inner, x_mark);
}

bool QdMarkBytes(QdExecContext &ctx, uint16_t ordinal, int32_t first, int32_t last,
                 QdTextMark &x_mark) {
  if (!x_mark.data) {
    QdDataRef data = nullptr;
    if (!QdExecConvertToData(ctx, x_mark.text, &data)) {
      ctx.setStatus(kQdExecStatusError);
      return false;
    }
    x_mark.data.reset(data);
  }
  QdRange range = QdTextMarkGetRange(x_mark);
  uint32_t length = QdDataGetLength(x_mark.data);
  uint32_t index = 0, count = 0;
  if (ordinal != 0) {
    auto total = [&] {
      if (range.offset >= length) return 0u;
      return range.length < length - range.offset ? range.length : length - range.offset;
    };
    if (!ResolveOrdinal(ctx, ordinal, total, &index, &count)) return false;
  } else {
    QdChunkResolveByteRange(x_mark.data, &range, first, last, false, false, false, &index, &count);
  }
  // Not cut to the data: copies and replacements clamp their ranges themselves.
  x_mark.start = range.offset + index;
  x_mark.finish = x_mark.start + count;
  return true;
}

bool QdMarkDelimitedChunk(QdExecContext &ctx, uint16_t chunk_type, int32_t first, int32_t last,
                          QdTextMark &x_mark) {
  if (last < first)
    last = first - 1;
  else if (first == 0)
    first = 1;
  if (first == 0) {
    x_mark.finish = x_mark.start;
    return true;
  }
  QdRange region;
  uint32_t wanted = static_cast<uint32_t>(first - 1);
  QdRange range = ClampRange(QdTextMarkGetRange(x_mark), QdStringGetLength(x_mark.text));
  // The search starts at the remembered start of an earlier unit of the same range, when there
  // is one; what lies before it was passed by the look-up that remembered it.
  QdChunkPositionKey key;
  bool keyed = QdChunkPositionKeyMake(ctx, x_mark.text, chunk_type, range.offset,
                                      range.offset + range.length, &key);
  // Its positions are kept apart from the boundary search's, which also remembers the length
  // of the delimiter before each.
  key.forward = true;
  QdChunkPositionWalk walk(keyed, key);
  QdChunkPosition known = KnownPosition(walk, wanted, range.offset);
  uint32_t end = range.offset + range.length;
  QdStringRef delimiter = DelimiterOf(ctx, chunk_type);
  QdStringOptions options = ctx.getStringOptions();
  // The way to the unit goes rung by rung while it passes rungs not yet kept, each the start
  // of a unit found before the end of the range.
  while (walk.nextRung() <= wanted && walk.nextRung() > known.index) {
    QdRange skip = QdRangeMake(walk.nextRung() - known.index, 0);
    if (!QdStringForwardDelimitedRegion(x_mark.text,
                                        QdRangeMake(known.position, end - known.position),
                                        delimiter, skip, options, &region)) {
      ctx.setStatus(kQdExecStatusError);
      return false;
    }
    if (region.offset >= end) break;
    known = {walk.nextRung(), region.offset, 0};
    walk.pass(known.index, known.position, 0);
  }
  QdRange rest = QdRangeMake(known.position, end - known.position);
  QdRange chunks = QdRangeMake(wanted - known.index, static_cast<uint32_t>(last - first + 1));
  if (!QdStringForwardDelimitedRegion(x_mark.text, rest, delimiter, chunks, options, &region)) {
    ctx.setStatus(kQdExecStatusError);
    return false;
  }
  // A unit found before the end of the range starts where the region does.
  if (region.offset + region.length < rest.offset + rest.length)
    walk.store({wanted, region.offset, 0});
  x_mark.start = region.offset;
  x_mark.finish = region.offset + region.length;
  return true;
}

uint32_t QdExecCountTextChunks(QdExecContext &ctx, uint16_t chunk_type, QdStringRef string,
                               QdRange range) {
  uint32_t length = QdStringGetLength(string);
  if (range.length == 0 || range.offset >= length) return 0;
  uint32_t available = length - range.offset;
  uint32_t span = range.length < available ? range.length : available;
  if (chunk_type == kQdChunkTypeCodeUnit ||
      (chunk_type == kQdChunkTypeCharacter && QdStringIsTrivial(string)) ||
      (chunk_type == kQdChunkTypeCodePoint && QdStringIsBasic(string)))
    return span;
  QdTextChunkIterator *iterator =
      QdExecCreateTextChunkIterator(ctx, chunk_type, string, QdRangeMake(range.offset, span));
  if (iterator == nullptr) return 0;
  uint32_t count = iterator->countChunks();
  delete iterator;
  return count;
}

QdTextChunkIterator *QdExecCreateTextChunkIterator(QdExecContext &ctx, uint16_t chunk_type,
                                                   QdStringRef string, QdRange range) {
  if (chunk_type == kQdChunkTypeToken) return new QdTokenChunkIterator(string, range);
  return QdChunkCreateTextIterator(string, &range, QdTextChunkTypeToUnit(chunk_type),
                                   ctx.getLineDelimiter(), ctx.getItemDelimiter(),
                                   ctx.getStringOptions());
}

bool QdTextMarkCopyData(QdExecContext &ctx, const QdTextMark &mark, QdDataRef *r_data) {
  uint32_t length = QdDataGetLength(mark.data);
  QdRange range = QdTextMarkGetRange(mark);
  if (range.offset > length) range.offset = length;
  if (range.length > length - range.offset) range.length = length - range.offset;
  if (QdDataCopyRange(mark.data, range, r_data)) return true;
  ctx.setStatus(kQdExecStatusError);
  return false;
}

bool QdTextMarkCopyString(QdExecContext &ctx, const QdTextMark &mark, QdStringRef *r_string) {
  if (QdStringCopySubstring(mark.text, QdTextMarkGetRange(mark), r_string)) return true;
  ctx.setStatus(kQdExecStatusError);
  return false;
}
