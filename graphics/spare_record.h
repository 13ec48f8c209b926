// Private to the graphics library: one freed record of a kind kept per thread for the next one
// made, where callers make and free many in turn (a context per tile bitmap, regions per frame).
#pragma once

template <typename Record, void (*Free)(Record *)>
class QdGSpareRecord {
 public:
  // The kept record, or null; nothing is kept afterwards.
  static Record *take() {
    Record *record = slot_.record;
    slot_.record = nullptr;
    return record;
  }
  // Keeps the record, already set back to how a new one starts; false (the caller frees it)
  // when one is kept already or the thread is ending.
  static bool keep(Record *record) {
    if (slot_.record != nullptr || slot_.closed) return false;
    // Its first use on the thread has the kept record freed when the thread ends.
    (void)&reaper_;
    slot_.record = record;
    return true;
  }

 private:
  // Plain data, so that it can be asked after the thread's objects are gone.
  struct Slot {
    Record *record;
    bool closed;
  };
  struct Reaper {
    ~Reaper() {
      if (slot_.record != nullptr) Free(slot_.record);
      slot_.record = nullptr;
      slot_.closed = true;
    }
  };
  static inline thread_local Slot slot_ = {nullptr, false};
  static inline thread_local Reaper reaper_;
};
