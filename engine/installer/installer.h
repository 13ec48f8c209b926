// Installer mode: what other libraries may use of engine/installer. The project loader the
// program installs, the capsule format the packaging tool writes, the installer commands'
// effects, and the registration of the installer's "_internal" rows.
#pragma once

#include "engine/installer/capsule.h"
#include "engine/installer/carried_modules.h"
#include "engine/installer/installer_commands.h"
#include "engine/installer/installer_statements.h"
#include "engine/installer/project_capsule.h"
