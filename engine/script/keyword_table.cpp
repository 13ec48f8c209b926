// The search of the keyword tables: halving over rows sorted by unsigned bytes with only the
// ASCII capitals folded, started from the rows of the token's first byte, and the property
// names found by id.
#include "engine/script/keyword_table.h"

#include "engine/object/object.h"

// The object model, below the vocabulary, names the property ids of its name forms itself.
static_assert(int(kQdPropertyName) == int(kQdPropertyIdName) &&
              int(kQdPropertyId) == int(kQdPropertyIdId));
static_assert(int(kQdPropertyShortName) == int(kQdPropertyIdShortName) &&
              int(kQdPropertyAbbrevName) == int(kQdPropertyIdAbbrevName) &&
              int(kQdPropertyLongName) == int(kQdPropertyIdLongName));
static_assert(int(kQdPropertyShortId) == int(kQdPropertyIdShortId) &&
              int(kQdPropertyAbbrevId) == int(kQdPropertyIdAbbrevId) &&
              int(kQdPropertyLongId) == int(kQdPropertyIdLongId));
static_assert(int(kQdPropertyCustomPropertySet) == int(kQdPropertyIdCustompropertyset));

namespace {

inline unsigned char FoldAsciiCapital(unsigned char c) {
  return static_cast<unsigned char>(c - 'A') < 26 ? static_cast<unsigned char>(c + 32) : c;
}

}  // namespace

int QdKeywordCompare(const char *row_token, const unsigned char *token, uint32_t length) {
  const unsigned char *row = reinterpret_cast<const unsigned char *>(row_token);
  for (uint32_t i = 0; i < length; ++i) {
    unsigned char r = FoldAsciiCapital(row[i]);
    // The row ends first: it is a prefix of the token, which therefore sorts after it.
    if (r == 0) return 1;
    if (token[i] != r) return token[i] < r ? -1 : 1;
  }
  return row[length] == 0 ? 0 : -1;
}

namespace {

// For each table, where the rows of each first byte begin: rows sharing a first byte lie
// together, so the halving can start from that byte's rows alone and skip comparing it.
struct FirstByteIndex {
  uint16_t start[kQdKeywordTableCount][257];
};

FirstByteIndex BuildFirstByteIndex() {
  FirstByteIndex index;
  for (uint32_t t = 0; t < kQdKeywordTableCount; ++t) {
    const QdKeywordEntry *rows = kQdKeywordTables[t];
    uint32_t row = 0, count = kQdKeywordTableSizes[t];
    for (uint32_t byte = 0; byte <= 256; ++byte) {
      while (row < count && FoldAsciiCapital(static_cast<unsigned char>(rows[row].token[0])) < byte)
        ++row;
      index.start[t][byte] = static_cast<uint16_t>(row);
    }
  }
  return index;
}

}  // namespace

const QdKeywordEntry *QdKeywordTableSearch(QdKeywordTableId table, const char *token,
                                           uint32_t length) {
  if (table >= kQdKeywordTableCount || length == 0 || length >= kQdKeywordMaxLength) return nullptr;
  unsigned char folded[kQdKeywordMaxLength];
  for (uint32_t i = 0; i < length; ++i) {
    // No row holds a NUL, and the comparison would read it as the row's end.
    if (token[i] == 0) return nullptr;
    folded[i] = FoldAsciiCapital(static_cast<unsigned char>(token[i]));
  }
  static const FirstByteIndex kIndex = BuildFirstByteIndex();
  const QdKeywordEntry *rows = kQdKeywordTables[table];
  uint32_t lo = kIndex.start[table][folded[0]], hi = kIndex.start[table][folded[0] + 1];
  while (lo < hi) {
    uint32_t mid = lo + (hi - lo) / 2;
    int order = QdKeywordCompare(rows[mid].token + 1, folded + 1, length - 1);
    if (order == 0) return &rows[mid];
    if (order < 0) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return nullptr;
}

const char *QdPropertyNameForId(QdPropertyId id) {
  const QdKeywordEntry *rows = kQdKeywordTables[kQdKeywordTableFactors];
  uint32_t count = kQdKeywordTableSizes[kQdKeywordTableFactors];
  for (uint32_t i = 0; i < count; ++i)
    if (rows[i].type == kQdSymbolTypeProperty && rows[i].which == id) return rows[i].token;
  return nullptr;
}
