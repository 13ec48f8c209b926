// The prime capacities of the open-addressing tables (the foundation's uniquing table and arrays,
// the engine's object-id cache) and, beside each, the most entries a table of that capacity may
// hold.
#pragma once

#include <stdint.h>

// Index 0 is the empty table; index 40 is a sentinel that no table reaches.
constexpr uint32_t kQdHashTableCapacityCount = 41;

inline constexpr uint32_t kQdHashTableCapacities[kQdHashTableCapacityCount] = {
    0,         3,         7,         13,        23,         41,       71,       127,      191,
    251,       383,       631,       1087,      1723,       2803,     4523,     7351,     11959,
    19447,     31231,     50683,     81919,     132607,     214519,   346607,   561109,   907759,
    1468927,   2376191,   3845119,   6221311,   10066421,   16287743, 26354171, 42641881, 68996069,
    111638519, 180634607, 292272623, 472907251, 4294967295u};

// About 0.618 of the capacity from index 8 on.
inline constexpr uint32_t kQdHashTableMaxCounts[kQdHashTableCapacityCount] = {
    0,        3,         6,         11,        19,         32,       52,       85,       118,
    155,      237,       390,       672,       1065,       1732,     2795,     4543,     7391,
    12019,    19302,     31324,     50629,     81956,      132580,   214215,   346784,   561026,
    907847,   1468567,   2376414,   3844982,   6221390,    10066379, 16287773, 26354132, 42641916,
    68996399, 111638327, 180634415, 292272755, 4294967295u};
