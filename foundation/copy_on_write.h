// The copy steps of the value types that come mutable and immutable in one record layout
// (arrays, proper lists, records). An immutable value is its own copy, and a mutable one that
// only its caller holds becomes immutable in place rather than being copied. Arrays and proper
// lists also share storage: a mutable one may read an immutable record (indirect, through its
// shared member) until its first change, so copies in either direction take no copy of it.
#pragma once

#include "foundation/value.h"

// T describes one type:
//   Ref                                the record pointer type
//   kMutableFlag, kIndirectFlag        its flag bits; kIndirectFlag is 0 where values never share
//   MakeContentsImmutable(Ref)         replaces a direct mutable value's contents by immutable
//                                      copies, so that freezing it leaves nothing to change
// A type whose values never share gives CopyMutable(Ref, Ref *), its new immutable copy of a
// mutable value. A sharing type gives CreateRecord(flags, Ref *) and Freeze(Ref, Ref *), which
// moves a direct mutable value's storage into a new immutable record it then refers to and
// hands out that record (borrowed).
template <typename T>
struct QdCopySteps {
  using Ref = typename T::Ref;

  static bool IsMutable(Ref value) { return (value->flags & T::kMutableFlag) != 0; }
  static bool IsIndirect(Ref value) { return (value->flags & T::kIndirectFlag) != 0; }

  static bool Copy(Ref value, Ref *r_copy) {
    if (!IsMutable(value)) {
      *r_copy = static_cast<Ref>(QdValueRetain(value));
      return true;
    }
    if constexpr (T::kIndirectFlag != 0) {
      Ref shared;
      if (!SharedOf(value, &shared)) return false;
      *r_copy = static_cast<Ref>(QdValueRetain(shared));
      return true;
    } else {
      return T::CopyMutable(value, r_copy);
    }
  }

  static bool CopyAndRelease(Ref value, Ref *r_copy) {
    if (!IsMutable(value)) {
      *r_copy = value;
      return true;
    }
    if (!IsIndirect(value)) {
      if (!T::MakeContentsImmutable(value)) return false;
      if (QdValueGetRetainCount(value) == 1) {
        value->flags &= ~T::kMutableFlag;
        *r_copy = value;
        return true;
      }
    }
    return Released(Copy(value, r_copy), value);
  }

  // The steps from here on are for the sharing types.

  // The immutable record a mutable value shares, after making its contents immutable
  // (borrowed).
  static bool SharedOf(Ref value, Ref *r_shared) {
    if (IsIndirect(value)) {
      *r_shared = value->shared;
      return true;
    }
    return T::MakeContentsImmutable(value) && T::Freeze(value, r_shared);
  }

  // A new mutable value that reads shared until its first change.
  static bool CreateIndirect(Ref shared, Ref *r_value) {
    Ref value;
    if (!T::CreateRecord(T::kMutableFlag | T::kIndirectFlag, &value)) return false;
    value->shared = static_cast<Ref>(QdValueRetain(shared));
    *r_value = value;
    return true;
  }

  static bool MutableCopy(Ref value, Ref *r_copy) {
    Ref shared = value;
    if (IsMutable(value) && !SharedOf(value, &shared)) return false;
    return CreateIndirect(shared, r_copy);
  }

  // An interned record is never changed in place: it gets a mutable copy like a shared one.
  static bool MutableCopyAndRelease(Ref value, Ref *r_copy) {
    if (QdValueGetRetainCount(value) == 1 && (value->flags & kQdValueFlagInterned) == 0) {
      value->flags |= T::kMutableFlag;
      *r_copy = value;
      return true;
    }
    return Released(MutableCopy(value, r_copy), value);
  }

 private:
  // Releases the original once its copy is made.
  static bool Released(bool copied, Ref original) {
    if (!copied) return false;
    QdValueRelease(original);
    return true;
  }
};
