// The native records some properties carry and their conversions from and to script text: a
// number format, a backdrop (none, a colour or a pattern, whose colour is a named colour) and a
// stack-file version; and the word lists of enumerated properties. The property table calls the
// callbacks through its custom type records when such a property is read or written.
#pragma once

#include "engine/properties/properties.h"
#include "engine/script/script.h"

enum : uint32_t {
  kQdBackdropNone = 0,
  kQdBackdropColor = 1,
  kQdBackdropPattern = 2,
};

struct QdBackdrop {
  uint32_t kind;
  union {
    QdNamedColor color;  // kind 1
    uint32_t pattern;    // kind 2
  };
};

// The callbacks, in the shapes the property table's custom types call.
void QdNumberFormatTypeParse(QdExecContext *ctx, QdStringRef string, void *r_native);
void QdNumberFormatTypeFormat(QdExecContext *ctx, const void *native, QdExecValue *r_value);
void QdNumberFormatTypeFree(QdExecContext *ctx, void *native);
void QdBackdropParse(QdExecContext *ctx, QdStringRef string, void *r_native);
void QdBackdropFormat(QdExecContext *ctx, const void *native, QdExecValue *r_value);
void QdBackdropFree(QdExecContext *ctx, void *native);
void QdStackFileVersionTypeParse(QdExecContext *ctx, QdStringRef string, void *r_native);
void QdStackFileVersionTypeFormat(QdExecContext *ctx, const void *native, QdExecValue *r_value);
void QdStackFileVersionTypeFree(QdExecContext *ctx, void *native);

extern const QdExecEnumTypeInfo kQdLookAndFeelType;
extern const QdExecEnumTypeInfo kQdPaintCompressionType;
extern const QdExecEnumTypeInfo kQdProcessTypeType;
extern const QdExecEnumTypeInfo kQdSelectionModeType;

extern const QdExecCustomTypeInfo kQdBackdropType;
extern const QdExecCustomTypeInfo kQdStackFileVersionType;

// Gives the global property rows of colours, the backdrop and the stack-file version their
// type records, before any script runs.
void QdExecPropertyTypesInstall();
