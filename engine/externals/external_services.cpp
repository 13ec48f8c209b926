// The stacks' source of handler tables, installed at start-up.
#include "engine/externals/externals.h"

namespace {

class ExternalServices final : public QdExternalServices {
 public:
  QdExternalList *createList() override { return new QdExternalHandlerTable; }
};

ExternalServices gServices;

}  // namespace

void QdExternalsInitialize() {
  gExternalServices = &gServices;
}
