// The text sort (see sort_text.h): split at the delimiter, sort the pieces by the sort engine
// with the key expression, join them again.
#include "engine/exec/sort_text.h"

#include <vector>

#include "engine/exec/each_expression.h"
#include "engine/exec/strings.h"
#include "engine/exec/text_routines.h"

bool QdExecInterfaceSortText(QdExecContext &ctx, QdStringRef text, uint32_t unit,
                             uint32_t direction, uint32_t type, QdExpression *key,
                             QdStringRef *r_text) {
  if (QdStringIsEmpty(text)) {
    *r_text = static_cast<QdStringRef>(QdValueRetain(kQdEmptyString));
    return true;
  }
  bool items = unit == kQdSortUnitItems;
  QdStringRef delimiter = items ? ctx.getItemDelimiter() : ctx.getLineDelimiter();
  std::vector<QdStringRef> pieces;
  if (QdStringIsEmpty(delimiter) || !QdExecStringsSplitAtString(text, delimiter, &pieces)) {
    for (QdStringRef piece : pieces) QdValueRelease(piece);
    ctx.setStatus(kQdExecStatusError);
    return false;
  }
  // A trailing line delimiter ends no further line: it is put back after the sort.
  bool trailing = !items && pieces.size() > 1 && QdStringIsEmpty(pieces.back());
  if (trailing) {
    QdValueRelease(pieces.back());
    pieces.pop_back();
  }
  std::vector<QdValueRef> sorted;
  {
    QdEachExpression each(ctx, key);
    QdSortKeyExpression by = each.asSortKey();
    QdExecStringsSortValues(ctx, direction, type, reinterpret_cast<QdValueRef *>(pieces.data()),
                            static_cast<uint32_t>(pieces.size()), &sorted,
                            key != nullptr && each.isReady() ? &by : nullptr);
  }
  QdListRef list = nullptr;
  bool ok = sorted.size() == pieces.size() && QdListCreateWithDelimiter(delimiter, &list);
  for (size_t i = 0; ok && i < sorted.size(); i++) ok = QdListAppend(list, sorted[i]);
  if (ok && trailing) ok = QdListAppend(list, kQdEmptyString);
  ok = ok && QdListCopyAsString(list, r_text);
  if (list != nullptr) QdValueRelease(list);
  for (QdStringRef piece : pieces) QdValueRelease(piece);
  if (!ok) ctx.setStatus(kQdExecStatusError);
  return ok;
}
