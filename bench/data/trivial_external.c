/* The external the externals benchmark calls: one named-interface function that does nothing. */
#include <quaverline/external.h>
#include <stddef.h>

static bool Nothing(QdExternalVariableRef *args, uint32_t count, QdExternalVariableRef result) {
  return true;
}

static const QdExternalV2HandlerRow kHandlers[] = {
    {kQdExternalHandlerFunction, 0, "xnothing", Nothing},
    {0, 0, NULL, NULL},
};

static const QdExternalV2Descriptor kDescriptor = {NULL, "Trivial", kHandlers};

const QdExternalV2Descriptor *QdExternalDescribe(void) {
  return &kDescriptor;
}

bool QdExternalInitialize(const QdExternalV2Interface *interface) {
  return true;
}
