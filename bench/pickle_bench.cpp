// Speed of reading a 1 MB pickle of a module-like record from a memory stream.
#include <benchmark/benchmark.h>

#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>

#include <vector>

#include "foundation/foundation.h"

namespace {

// Builds a record of 9600 entries in memory, pickles it once, then times reading that pickle back
// and releasing the result. The field tables tie each struct member to its kind and offset, and
// the same kModuleInfo drives the write, the read and the release, so a change to Entry or Module
// needs the matching change in its table. The foundation must be started before the pickle is
// built, and a failed call aborts the run instead of giving a false timing.
void StartFoundation() {
  static const bool started = QdInitialize();
  if (!started) abort();
}

struct Entry {
  QdNameRef name;
  uint32_t index;
  QdValueRef value;
  QdTypeInfoRef type;
  uint32_t *operations;
  uint32_t operation_count;
};

struct Module {
  QdNameRef name;
  Entry *entries;
  uint32_t entry_count;
  uint8_t *bytes;
  uint32_t byte_count;
};

// An array row carries two offsets, the pointer's and its element count's. No row count goes with
// the table, so the empty last row marks its end.
const QdPickleField kEntryFields[] = {
    {kQdPickleFieldKindName, "name", offsetof(Entry, name), 0, nullptr},
    {kQdPickleFieldKindUInt, "index", offsetof(Entry, index), 0, nullptr},
    {kQdPickleFieldKindValue, "value", offsetof(Entry, value), 0, nullptr},
    {kQdPickleFieldKindTypeInfo, "type", offsetof(Entry, type), 0, nullptr},
    {kQdPickleFieldKindUIntArray, "operations", offsetof(Entry, operations),
     offsetof(Entry, operation_count), nullptr},
    {},
};
const QdPickleInfo kEntryInfo = {sizeof(Entry), kEntryFields};

// The entries row also points to kEntryInfo, which gives the layout and size of the records in the
// array.
const QdPickleField kModuleFields[] = {
    {kQdPickleFieldKindName, "name", offsetof(Module, name), 0, nullptr},
    {kQdPickleFieldKindRecordArray, "entries", offsetof(Module, entries),
     offsetof(Module, entry_count), &kEntryInfo},
    {kQdPickleFieldKindBytes, "bytes", offsetof(Module, bytes), offsetof(Module, byte_count),
     nullptr},
    {},
};
const QdPickleInfo kModuleInfo = {sizeof(Module), kModuleFields};

// A module of a few thousand entries, pickled; at least the size asked for.
std::vector<uint8_t> MakePickle(size_t target) {
  constexpr uint32_t kEntryCount = 9600;
  Module module = {};
  if (!QdNameCreateWithNativeChars("com.example.module", 18, &module.name) ||
      !QdMemoryNewZeroedArray(kEntryCount, sizeof(Entry),
                              reinterpret_cast<void **>(&module.entries)))
    abort();
  module.entry_count = kEntryCount;
  for (uint32_t i = 0; i < kEntryCount; i++) {
    Entry &entry = module.entries[i];
    // The longest text, "constant text number 9599", takes 25 characters, so neither snprintf is
    // cut short and its result is the true length.
    char text[64];
    int length = snprintf(text, sizeof(text), "handler_%u", i);
    if (!QdNameCreateWithNativeChars(text, length, &entry.name)) abort();
    entry.index = i * 37;
    length = snprintf(text, sizeof(text), "constant text number %u", i);
    QdStringRef string;
    if (!QdStringCreateWithNativeChars(text, length, &string)) abort();
    // The new string's reference is not released here: the entry holds it until the whole record
    // is released.
    entry.value = string;
    // Odd entries get the string type and even ones the any type. These are shared objects, so
    // each entry retains its own reference.
    entry.type =
        static_cast<QdTypeInfoRef>(QdValueRetain(i % 2 ? kQdStringTypeInfo : kQdAnyTypeInfo));
    entry.operation_count = 16;
    if (!QdMemoryNewZeroedArray(16, sizeof(uint32_t), reinterpret_cast<void **>(&entry.operations)))
      abort();
    for (uint32_t j = 0; j < 16; j++) entry.operations[j] = i * j;
  }
  module.byte_count = 1024;
  if (!QdMemoryNew(module.byte_count, reinterpret_cast<void **>(&module.bytes))) abort();

  QdStreamRef stream;
  void *buffer;
  size_t size;
  if (!QdMemoryOutputStreamCreate(&stream) || !QdPickleWrite(stream, &kModuleInfo, &module) ||
      !QdMemoryOutputStreamFinish(stream, &buffer, &size))
    abort();
  // The finished buffer is separate from the stream: it is still read after this release and has
  // to be freed on its own.
  QdValueRelease(stream);
  QdPickleRelease(&kModuleInfo, &module);
  if (size < target) abort();
  std::vector<uint8_t> pickle(static_cast<uint8_t *>(buffer),
                              static_cast<uint8_t *>(buffer) + size);
  QdMemoryDeallocate(buffer);
  return pickle;
}

void BM_PickleReadFromMemoryStream(benchmark::State &state) {
  StartFoundation();
  // Being static, the pickle is built on the first call only, outside the timed loop, however
  // often the library calls this function.
  static const std::vector<uint8_t> pickle = MakePickle(1'000'000);
  for (auto _ : state) {
    QdStreamRef stream;
    if (!QdMemoryInputStreamCreate(pickle.data(), pickle.size(), &stream)) abort();
    Module module = {};
    if (!QdPickleRead(stream, &kModuleInfo, &module)) abort();
    benchmark::DoNotOptimize(module.entries);
    // Releasing inside the loop keeps memory from growing with the iterations, and makes the
    // release part of the measured time.
    QdPickleRelease(&kModuleInfo, &module);
    QdValueRelease(stream);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(pickle.size()));
  state.counters["pickle_bytes"] = static_cast<double>(pickle.size());
}
BENCHMARK(BM_PickleReadFromMemoryStream)->Unit(benchmark::kMillisecond);

}  // namespace
