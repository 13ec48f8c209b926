// Feeds arbitrary bytes to the pickle reader, with a recursive schema that holds every field
// kind, and to the stream value readers. A record that reads and writes must read back.
#include <stddef.h>
#include <stdlib.h>

#include "foundation/foundation.h"

// Each pointer to elements is paired with its own count, which the field table ties together by
// offset. Nodes nest through children and through variants.
struct Node {
  uint8_t byte;
  uint32_t number;
  QdValueRef value;
  QdStringRef string;
  QdNameRef name;
  QdTypeInfoRef type;
  uint8_t *bytes;
  uint32_t byte_count;
  uint32_t *numbers;
  uint32_t number_count;
  QdValueRef *values;
  uint32_t value_count;
  QdNameRef *names;
  uint32_t name_count;
  QdTypeInfoRef *types;
  uint32_t type_count;
  Node *children;
  uint32_t child_count;
  void **variants;
  uint32_t variant_count;
};

// The smaller variant record; kind comes first, so it sits at offset 0.
struct Leaf {
  int32_t kind;
  uint32_t number;
};

// Declared ahead because the variant cases and the node's own field table take its address before
// it is defined. The extern also gives the const object external linkage, so this declaration and
// the later definition agree.
extern const QdPickleInfo kNodeInfo;

// No count travels with the table; the empty entry marks its end.
const QdPickleField kLeafFields[] = {
    {kQdPickleFieldKindEnum, "number", offsetof(Leaf, number), 0, nullptr},
    {},
};
const QdPickleInfo kLeafInfo = {sizeof(Leaf), kLeafFields};

// Variant records of kind 2 are whole nodes whose first four bytes hold the kind.
const QdPickleVariantCase kCases[] = {
    {1, &kLeafInfo}, {2, &kNodeInfo}, {3, nullptr}, {-1, nullptr}};
// One kind offset serves every case, so each variant record must keep its kind at the place Leaf
// does.
const QdPickleVariantInfo kVariantInfo = {offsetof(Leaf, kind), kCases};

// Takes the field's name and both offsets from the members, so they cannot drift apart: the bytes
// entry becomes the name "bytes", the offset of bytes and the offset of byte_count.
#define COUNTED(kind, field, count, nested) \
  { kind, #field, offsetof(Node, field), offsetof(Node, count), nested }
const QdPickleField kNodeFields[] = {
    {kQdPickleFieldKindByte, "byte", offsetof(Node, byte), 0, nullptr},
    {kQdPickleFieldKindUInt, "number", offsetof(Node, number), 0, nullptr},
    {kQdPickleFieldKindValue, "value", offsetof(Node, value), 0, nullptr},
    {kQdPickleFieldKindString, "string", offsetof(Node, string), 0, nullptr},
    {kQdPickleFieldKindName, "name", offsetof(Node, name), 0, nullptr},
    {kQdPickleFieldKindTypeInfo, "type", offsetof(Node, type), 0, nullptr},
    COUNTED(kQdPickleFieldKindBytes, bytes, byte_count, nullptr),
    COUNTED(kQdPickleFieldKindUIntArray, numbers, number_count, nullptr),
    COUNTED(kQdPickleFieldKindValueArray, values, value_count, nullptr),
    COUNTED(kQdPickleFieldKindNameArray, names, name_count, nullptr),
    COUNTED(kQdPickleFieldKindTypeInfoArray, types, type_count, nullptr),
    COUNTED(kQdPickleFieldKindRecordArray, children, child_count, &kNodeInfo),
    COUNTED(kQdPickleFieldKindVariantArray, variants, variant_count, &kVariantInfo),
    {},
};
#undef COUNTED
const QdPickleInfo kNodeInfo = {sizeof(Node), kNodeFields};

static void FuzzPickle(const uint8_t *bytes, size_t count) {
  QdStreamRef in;
  if (!QdMemoryInputStreamCreate(bytes, count, &in)) abort();
  // Starts with null pointers and zero counts, so no member holds an indeterminate value when the
  // reader gets it.
  Node node = {};
  if (QdPickleRead(in, &kNodeInfo, &node)) {
    QdStreamRef out;
    if (!QdMemoryOutputStreamCreate(&out)) abort();
    // A refused write is tolerated, but the stream is finished either way, because that hands over
    // the buffer freed below.
    bool written = QdPickleWrite(out, &kNodeInfo, &node);
    void *pickle;
    size_t size;
    if (!QdMemoryOutputStreamFinish(out, &pickle, &size)) abort();
    QdValueRelease(out);
    if (written) {
      QdStreamRef again;
      if (!QdMemoryInputStreamCreate(pickle, size, &again)) abort();
      Node copy = {};
      // Only the success of the second read is tested; the fields of copy and node are not
      // compared.
      if (!QdPickleRead(again, &kNodeInfo, &copy)) abort();
      QdPickleRelease(&kNodeInfo, &copy);
      // The stream reads from pickle, so it is released before that buffer is freed.
      QdValueRelease(again);
    }
    QdMemoryDeallocate(pickle);
    QdPickleRelease(&kNodeInfo, &node);
  }
  QdValueRelease(in);
  QdErrorReset();
}

// Treats the input as a run of selector bytes, each followed by one encoded value: selector 6
// gives 6 % 4 = 2 and reads a number. Each turn takes at least the selector, so the loop ends with
// the input at the latest.
static void FuzzStreamReaders(const uint8_t *bytes, size_t count) {
  QdStreamRef in;
  if (!QdMemoryInputStreamCreate(bytes, count, &in)) abort();
  for (;;) {
    uint8_t selector;
    if (!QdStreamReadUInt8(in, &selector)) break;
    // One variable receives all four kinds through casts, so a single release below covers every
    // case.
    QdValueRef value = nullptr;
    bool ok = false;
    switch (selector % 4) {
      case 0:
        ok = QdStreamReadValue(in, &value);
        break;
      case 1:
        ok = QdStreamReadArray(in, reinterpret_cast<QdArrayRef *>(&value));
        break;
      case 2:
        ok = QdStreamReadNumber(in, reinterpret_cast<QdNumberRef *>(&value));
        break;
      default:
        ok = QdStreamReadName(in, reinterpret_cast<QdNameRef *>(&value));
        break;
    }
    // After a failed read the next selector's position is unknown, so the run stops here.
    if (!ok) break;
    QdValueRelease(value);
  }
  QdValueRelease(in);
  QdErrorReset();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t count) {
  static bool initialized = QdInitialize();
  if (!initialized) abort();
  FuzzPickle(bytes, count);
  FuzzStreamReaders(bytes, count);
  return 0;
}
