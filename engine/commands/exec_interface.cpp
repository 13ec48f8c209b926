// The stack commands' interface routines (see exec_interface.h).
#include "engine/commands/exec_interface.h"

void QdExecInterfaceCompact(QdExecContext &, QdObject *) {}
