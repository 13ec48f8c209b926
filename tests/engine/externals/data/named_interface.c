/* A sample external of the named interface, built by the tests: handlers that multiply
 * numbers, set a variable passed by reference, run nested script, fail, and ask for the pixel
 * scale and redraws of objects. */
#include <quaverline/external.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const QdExternalV2Interface *gInterface;
static void (*gProbe)(void);

/* xmul(a, b): the product, stored as a number. */
static bool Multiply(QdExternalVariableRef *args, uint32_t count, QdExternalVariableRef result) {
  double product = 1, factor;
  for (uint32_t i = 0; i < count; ++i) {
    if (gInterface->variableFetch(args[i], kQdExternalTypeReal, &factor) != 0) {
      const char *message = "not a number";
      gInterface->variableStore(result, kQdExternalTypeUTF8CString, &message);
      return false;
    }
    product *= factor;
  }
  return gInterface->variableStore(result, kQdExternalTypeReal, &product) == 0;
}

/* xset variable, text: puts the text into the variable. */
static bool Set(QdExternalVariableRef *args, uint32_t count, QdExternalVariableRef result) {
  if (count < 2) return false;
  return gInterface->variableStore(args[0], kQdExternalTypeVariable, args[1]) == 0;
}

/* xnest statements: runs them, then appends "!" to "it", then lets the test look. */
static bool Nest(QdExternalVariableRef *args, uint32_t count, QdExternalVariableRef result) {
  QdExternalVariableRef it = NULL;
  const char *statements = NULL;
  if (count < 1 || gInterface->variableFetch(args[0], kQdExternalTypeUTF8CString,
                                             &statements) != 0)
    return false;
  uint32_t status = gInterface->contextExecute(statements, 0, NULL, 0);
  free((void *)statements);
  if (gProbe != NULL) gProbe();
  gInterface->contextQuery(kQdExternalContextIt, 0, &it);
  const char *mark = "!";
  if (it != NULL) gInterface->variableAppend(it, kQdExternalTypeUTF8CString, &mark);
  const char *outcome = status == 0 ? "nested ran" : "nested failed";
  gInterface->variableStore(result, kQdExternalTypeUTF8CString, &outcome);
  return true;
}

/* xit text: puts the text into "it" of the calling handler. */
static bool SetIt(QdExternalVariableRef *args, uint32_t count, QdExternalVariableRef result) {
  QdExternalVariableRef it = NULL;
  gInterface->contextQuery(kQdExternalContextIt, 0, &it);
  if (it == NULL || count < 1) return false;
  return gInterface->variableStore(it, kQdExternalTypeVariable, args[0]) == 0;
}

/* xkeep variable: holds on to the argument beyond the call. */
static QdExternalVariableRef gKept;
static bool Keep(QdExternalVariableRef *args, uint32_t count, QdExternalVariableRef result) {
  if (count < 1) return false;
  gKept = args[0];
  return gInterface->variableRetain(gKept) == 0;
}

/* xlate(): the status of reading the kept argument after its call ended, then lets it go. */
static bool Late(QdExternalVariableRef *args, uint32_t count, QdExternalVariableRef result) {
  const char *text = NULL;
  uint32_t status = gInterface->variableFetch(gKept, kQdExternalTypeUTF8CString, &text);
  free((void *)text);
  gInterface->variableRelease(gKept);
  gKept = NULL;
  return gInterface->variableStore(result, kQdExternalTypeCardinal, &status) == 0;
}

static bool Shared(QdExternalVariableRef *args, uint32_t count, QdExternalVariableRef result) {
  const char *text = "shared from B";
  return gInterface->variableStore(result, kQdExternalTypeUTF8CString, &text) == 0;
}

/* xpixelscale(): what the interface query for the pixel scale answers. */
static bool Scale(QdExternalVariableRef *args, uint32_t count, QdExternalVariableRef result) {
  double value = 0;
  if (gInterface->interfaceQuery(2, &value) != 0) return false;
  return gInterface->variableStore(result, kQdExternalTypeReal, &value) == 0;
}

/* xupdate(chunk, options, left, top, right, bottom): the status of redrawing the object the
 * chunk names, or of resolving it when that fails. */
static bool Update(QdExternalVariableRef *args, uint32_t count, QdExternalVariableRef result) {
  const char *chunk = NULL;
  uint32_t options = 0;
  int32_t rect[4] = {0, 0, 0, 0};
  if (count < 2 || gInterface->variableFetch(args[0], kQdExternalTypeUTF8CString, &chunk) != 0 ||
      gInterface->variableFetch(args[1], kQdExternalTypeCardinal, &options) != 0)
    return false;
  for (uint32_t i = 0; i < 4 && i + 2 < count; ++i)
    gInterface->variableFetch(args[i + 2], kQdExternalTypeInteger, &rect[i]);
  QdExternalObjectRef object = NULL;
  uint32_t status = gInterface->objectResolve(chunk, &object);
  free((void *)chunk);
  if (status == 0) {
    status = gInterface->objectUpdate(object, options, rect);
    gInterface->objectRelease(object);
  }
  return gInterface->variableStore(result, kQdExternalTypeCardinal, &status) == 0;
}

static const QdExternalV2HandlerRow kHandlers[] = {
    {kQdExternalHandlerFunction, 0, "xmul", Multiply},
    {kQdExternalHandlerCommand, 0, "xset", Set},
    {kQdExternalHandlerFunction, 0, "xnest", Nest},
    {kQdExternalHandlerCommand, 0, "xit", SetIt},
    {kQdExternalHandlerCommand, 0, "shared", Shared},
    {kQdExternalHandlerCommand, 0, "xkeep", Keep},
    {kQdExternalHandlerFunction, 0, "xlate", Late},
    {kQdExternalHandlerFunction, 0, "xpixelscale", Scale},
    {kQdExternalHandlerFunction, 0, "xupdate", Update},
    {0, 0, NULL, NULL},
};

static const QdExternalV2Descriptor kDescriptor = {NULL, "Named", kHandlers};

const QdExternalV2Descriptor *QdExternalDescribe(void) {
  return &kDescriptor;
}

bool QdExternalInitialize(const QdExternalV2Interface *interface) {
  if (interface->version != QD_EXTERNAL_INTERFACE_V2) return false;
  gInterface = interface;
  return true;
}

void QdExternalFinalize(void) {
  gInterface = NULL;
}

void sampleSetProbe(void (*probe)(void)) {
  gProbe = probe;
}
