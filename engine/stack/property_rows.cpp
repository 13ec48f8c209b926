// The pieces the card, group and stack property tables share: read-only geometry rows and the
// control id and name lists.
#include "engine/stack/property_rows.h"

#include "engine/stack/group.h"

// Supplies the helpers that property tables build on: geometry rows copied from the shared object
// table with their setters removed, text converted to and from UTF-16 data, and controls listed
// one per line. The converters and QdControlsCopyList report failure through the execution
// context's status. The listing gathers its lines through AppendLines, which calls itself for the
// children of groups.
void QdPropertyAppendReadOnlyGeometryRows(std::vector<QdPropertyInfo> &rows) {
  // rect, width, height, left, right, bottom, top, topleft, topright, botleft, botright.
  static const uint32_t kIds[] = {264, 274, 257, 258, 265, 228, 269, 270, 271, 229, 230};
  for (uint8_t effective = 0; effective <= 1; ++effective) {
    for (uint32_t property : kIds) {
      const QdPropertyInfo *row = QdPropertyTableLookup(
          QdObjectGeometryPropertyTable(), property, effective != 0, false, kQdPropertyModeObject);
      if (row == nullptr) continue;
      QdPropertyInfo copy = *row;
      copy.setter = nullptr;
      rows.push_back(copy);
    }
  }
}

// On failure the result slot is still written, with null, so it never holds a stale pointer.
void QdPropertyEncodeUtf16(QdExecContext *ctx, QdStringRef text, void *r_value) {
  QdDataRef data = nullptr;
  if (!QdStringEncode(text != nullptr ? text : kQdEmptyString, kQdStringEncodingUTF16LE, false,
                      &data))
    ctx->setStatus(kQdExecStatusError);
  *static_cast<QdDataRef *>(r_value) = data;
}

bool QdPropertyDecodeUtf16(QdExecContext *ctx, const void *value, QdAutoRef<QdStringRef> &r_text) {
  if (QdStringDecode(*static_cast<const QdDataRef *>(value), kQdStringEncodingUTF16LE, false,
                     &r_text))
    return true;
  ctx->setStatus(kQdExecStatusError);
  return false;
}

// The object must be a group, as the cast is unchecked. The vector holds plain pointers and owns
// none of the children.
std::vector<QdObject *> QdGroupChildList(QdObject *group) {
  std::vector<QdObject *> children;
  for (QdObject *child : QdListRange<QdObject>(static_cast<QdGroup *>(group)->children))
    children.push_back(child);
  return children;
}

namespace {

// Goes depth first: group 5 holding 7 and 8, followed by control 9, gives 5, 7, 8, 9 when
// expanded. The first failure returns false and leaves the lines added so far in the list.
bool AppendLines(QdListRef lines, const std::vector<QdObject *> &controls, bool ids, bool expand) {
  for (QdObject *control : controls) {
    if (ids) {
      if (!QdListAppendFormat(lines, "%d", int(control->id))) return false;
    } else {
      QdAutoRef<QdStringRef> name;
      if (!control->getShortName(&name) || !QdListAppend(lines, name)) return false;
    }
    if (expand && control->getChunkType() == kQdChunkTypeGroup &&
        !AppendLines(lines, QdGroupChildList(control), ids, true))
      return false;
  }
  return true;
}

}  // namespace

void QdControlsCopyList(QdExecContext *ctx, const std::vector<QdObject *> &controls, bool ids,
                        bool expand, QdStringRef *r_text) {
  QdListRef lines;
  if (!QdListCreateWithDelimiterChar('\n', &lines)) {
    ctx->setStatus(kQdExecStatusError);
    return;
  }
  if (!AppendLines(lines, controls, ids, expand) || !QdListCopyAsStringAndRelease(lines, r_text)) {
    QdValueRelease(lines);
    ctx->setStatus(kQdExecStatusError);
  }
}
