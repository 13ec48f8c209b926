/* A sample external of the first interface, built by the tests: C-string handlers that add
 * numbers, answer in both encodings, run script, read variables, fail, pass, report what the
 * engine's security table allows, call the field, image, window and display entries, and
 * tick with the default stack's idle messages. */
#include <quaverline/external.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static void **gCallbacks;
static void (*gEngineFree)(void *);
static void **gSecurity;

static char *Copy(const char *text) {
  char *copy = malloc(strlen(text) + 1);
  strcpy(copy, text);
  return copy;
}

static char *Call(int index, const void *a, const void *b, const void *c, int32_t *status) {
  return ((QdExternalV1Callback)gCallbacks[index])(a, b, c, status);
}

/* xadd(a, b): their sum. */
static void Add(char **args, int32_t count, char **result, int32_t *pass, int32_t *error) {
  char text[64];
  double sum = 0;
  for (int32_t i = 0; i < count; ++i) sum += atof(args[i]);
  snprintf(text, sizeof text, "%g", sum);
  *result = Copy(text);
}

static void FooNative(char **args, int32_t count, char **result, int32_t *pass, int32_t *error) {
  *result = Copy("native foo");
}

/* The UTF-8 twin of foo: its argument's bytes in hexadecimal, so a test sees the encoding. */
static void FooUtf8(char **args, int32_t count, char **result, int32_t *pass, int32_t *error) {
  char text[256] = "utf8 foo";
  for (int32_t i = 0; i < count; ++i)
    for (const unsigned char *p = (const unsigned char *)args[i]; *p && strlen(text) < 240; ++p)
      snprintf(text + strlen(text), 4, " %02x", *p);
  *result = Copy(text);
}

/* xrun statements: runs them through the UTF-8 script entry and answers its status. */
static void Run(char **args, int32_t count, char **result, int32_t *pass, int32_t *error) {
  int32_t status = -1;
  Call(kQdExternalV1SendCardMessageUTF8, count > 0 ? args[0] : "", NULL, NULL, &status);
  *result = Copy(status == 0 ? "ran" : "failed");
}

/* xvar(name): the variable of the calling handler, through a library-frees string. */
static void Variable(char **args, int32_t count, char **result, int32_t *pass, int32_t *error) {
  int32_t status = -1;
  char *value = Call(kQdExternalV1GetVariableUTF8, count > 0 ? args[0] : "", NULL, NULL, &status);
  char text[256];
  snprintf(text, sizeof text, "%d:%s", status, value != NULL ? value : "");
  gEngineFree(value);
  *result = Copy(text);
}

/* xscratch: converts a text, which only works inside a handler call. */
static void Scratch(char **args, int32_t count, char **result, int32_t *pass, int32_t *error) {
  int32_t status = -1;
  char *converted = Call(kQdExternalV1NativeToUTF8, "abc", NULL, NULL, &status);
  char text[64];
  snprintf(text, sizeof text, "%d:%s", status, converted != NULL ? converted : "");
  *result = Copy(text);
}

static void Fail(char **args, int32_t count, char **result, int32_t *pass, int32_t *error) {
  *result = Copy("failed here");
  *error = 1;
}

static void Pass(char **args, int32_t count, char **result, int32_t *pass, int32_t *error) {
  *result = Copy("passed on");
  *pass = 1;
}

static void Shared(char **args, int32_t count, char **result, int32_t *pass, int32_t *error) {
  *result = Copy("shared from A");
}

/* xsecure: disk, host and library access as the security table answers them. */
static void Secure(char **args, int32_t count, char **result, int32_t *pass, int32_t *error) {
  char text[64];
  snprintf(text, sizeof text, "disk %d host %d library %d",
           ((QdExternalV1SecurityCheck)gSecurity[0])(NULL) != 0,
           ((QdExternalV1SecurityCheck)gSecurity[4])("example.com") != 0,
           ((QdExternalV1SecurityCheck)gSecurity[5])(NULL) != 0);
  *result = Copy(text);
}

/* xcallback(index, first, second, third): a text entry of the table called with the texts
 * given (null for those not given), as "status:answer"; an answer the library frees. */
static void Callback(char **args, int32_t count, char **result, int32_t *pass, int32_t *error) {
  int32_t status = -1;
  char *answer = Call(count > 0 ? atoi(args[0]) : 0, count > 1 ? args[1] : NULL,
                      count > 2 ? args[2] : NULL, count > 3 ? args[3] : NULL, &status);
  char text[256];
  snprintf(text, sizeof text, "%d:%s", status, answer != NULL ? answer : "");
  gEngineFree(answer);
  *result = Copy(text);
}

/* xwindowrect(index, windowId, x, y, width, height): entry 26 or 27 on the rectangle, as
 * "status:x,y,width,height". */
static void WindowRect(char **args, int32_t count, char **result, int32_t *pass,
                       int32_t *error) {
  int32_t rect[4] = {0, 0, 0, 0};
  for (int32_t i = 0; i < 4 && i + 2 < count; ++i) rect[i] = (int32_t)strtol(args[i + 2], NULL, 10);
  uintptr_t window = count > 1 ? (uintptr_t)strtoull(args[1], NULL, 10) : 0;
  int32_t status = -1;
  Call(count > 0 ? atoi(args[0]) : 0, (const void *)window, rect, NULL, &status);
  char text[128];
  snprintf(text, sizeof text, "%d:%d,%d,%u,%u", status, rect[0], rect[1], (uint32_t)rect[2],
           (uint32_t)rect[3]);
  *result = Copy(text);
}

/* xdisplay(): the status of asking for the native display handle. */
static void Display(char **args, int32_t count, char **result, int32_t *pass, int32_t *error) {
  void *display = NULL;
  int32_t status = -1;
  Call(kQdExternalV1GetDisplayHandle, NULL, NULL, &display, &status);
  char text[32];
  snprintf(text, sizeof text, "%d", status);
  *result = Copy(text);
}

static int gIdleTicks;

static void OnIdle(void) {
  ++gIdleTicks;
}

/* xidle: asks for OnIdle on the default stack's idle ticks. */
static void Idle(char **args, int32_t count, char **result, int32_t *pass, int32_t *error) {
  ((void (*)(void (*)(void)))gCallbacks[kQdExternalV1SetIdleCallback])(OnIdle);
}

int sampleIdleTicks(void) {
  return gIdleTicks;
}

static const QdExternalV1Row kRows[] = {
    {"xadd", "f", NULL, Add, NULL},
    {"foo", "C", NULL, FooNative, NULL},
    {"foo", "c", NULL, FooUtf8, NULL},
    {"xrun", "c", NULL, Run, NULL},
    {"xvar", "f", NULL, Variable, NULL},
    {"xscratch", "f", NULL, Scratch, NULL},
    {"xfail", "c", NULL, Fail, NULL},
    {"xpass", "c", NULL, Pass, NULL},
    {"Shared", "C", NULL, Shared, NULL},
    {"xsecure", "f", NULL, Secure, NULL},
    {"xcallback", "f", NULL, Callback, NULL},
    {"xwindowrect", "f", NULL, WindowRect, NULL},
    {"xdisplay", "f", NULL, Display, NULL},
    {"xidle", "c", NULL, Idle, NULL},
    {"", "", NULL, NULL, NULL},
};

static int gVersion;
static int gShutdowns;

void setExternalInterfaceVersion(int32_t version) {
  gVersion = version;
}

void getXtable(void **callbacks, void (*engine_free)(void *), const char **r_name,
               const QdExternalV1Row **r_rows, void (**r_release)(void *)) {
  gCallbacks = callbacks;
  gEngineFree = engine_free;
  *r_name = gVersion == QD_EXTERNAL_INTERFACE_V1 ? "First" : "First (no version)";
  *r_rows = kRows;
  *r_release = free;
}

void configureSecurity(void **security) {
  gSecurity = security;
}

void shutdownXtable(void) {
  ++gShutdowns;
}

int sampleShutdownCount(void) {
  return gShutdowns;
}
