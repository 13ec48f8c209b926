// The stack commands' interface routines (see exec_interface.h).
#include "engine/exec/exec_interface.h"

void QdExecInterfaceCompact(QdExecContext &, QdObject *) {}
