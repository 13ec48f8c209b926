// The mode hooks of start-up.
#include "engine/app/mode.h"

namespace {

// The embedded project capsule is read by the installer mode once it exists; until then the
// build behaves as one without a project: nothing is opened and start-up goes on.
bool LoadNoProject() {
  return true;
}

QdModeProjectLoader gProjectLoader = LoadNoProject;

}  // namespace

void QdModeSetProjectLoader(QdModeProjectLoader loader) {
  gProjectLoader = loader != nullptr ? loader : LoadNoProject;
}

bool QdModeLoadProject() {
  return gProjectLoader();
}
