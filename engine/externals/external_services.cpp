// The stacks' source of handler tables, installed at start-up.
#include "engine/externals/externals.h"
#include "engine/externals/handler_table.h"
#include "engine/externals/include/quaverline/external.h"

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
