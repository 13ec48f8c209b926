// The global property table: one row for each form of every engine-wide property of the script
// language, in a fixed order, and the reading and writing rule of the property expression's
// global form. Each row's worker belongs to the module of the execution library, pasteboard,
// network or extension layer that owns the setting; the module installs its workers at start-up.
// Until a module does, its rows answer as properties the engine does not serve.
#pragma once

#include <stdint.h>

#include "engine/properties/property_table.h"

// The table (no parent), constant once start-up has installed the workers.
const QdPropertyTable *QdGlobalPropertyTableGet();
// The first keyword of row i (the one its workers are named after).
const char *QdGlobalPropertyRowName(uint32_t i);

// The first row for the property whose hasEffective is 0 or whose effective flag equals the
// requested one, and whose isArray equals indexed; null when there is none.
const QdPropertyInfo *QdGlobalPropertyFindRow(uint32_t property, bool effective, bool indexed);

// Gives a row its workers (their reference is the index name of an indexed row, else null), and its type record when it has none (the records of custom types
// belong to the execution library). A read-only row keeps no setter. False when no row has
// that form.
bool QdGlobalPropertyInstall(uint32_t property, bool effective, bool indexed,
                             QdPropertyGetter getter, QdPropertySetter setter,
                             const void *typeInfo);
// The workers a library gives one row of the table: the plain form unless it says otherwise.
struct QdGlobalPropertyWorkers {
  uint32_t property;
  QdPropertyGetter getter;
  QdPropertySetter setter;  // null: read-only
  bool effective = false;
  bool indexed = false;
};
// Installs each row's workers, without type records; false when a row's form is missing.
bool QdGlobalPropertyInstallWorkers(const QdGlobalPropertyWorkers *rows, uint32_t count);
template <uint32_t kCount>
bool QdGlobalPropertyInstallWorkers(const QdGlobalPropertyWorkers (&rows)[kCount]) {
  return QdGlobalPropertyInstallWorkers(rows, kCount);
}
// Gives every row of the property that has no type record yet this one (a custom, enumerated
// or set type), whoever installs its workers; false when there is no such row.
bool QdGlobalPropertyInstallType(uint32_t property, const void *typeInfo);
// False while the row's module has not installed its getter.
bool QdGlobalPropertyIsServed(const QdPropertyInfo *row);

// Reading and writing a global property. A non-empty index name makes the request indexed; the
// empty name or null counts as none. An unknown property, or one whose form has no installed
// worker, raises 456 on read and 448 on write at the context's line and column; conversion
// errors of a written value are the property tables' and the worker is then not called.
void QdGlobalPropertyFetch(QdExecContext *ctx, uint32_t property, bool effective, QdNameRef index,
                           QdExecValue *r_value);
void QdGlobalPropertyStore(QdExecContext *ctx, uint32_t property, bool effective, QdNameRef index,
                           const QdExecValue &value);
