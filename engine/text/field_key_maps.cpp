// The normal and the emacs key maps as tables of rows, their lookup and the choice of a field
// function for a key and the modifiers held.
#include "engine/text/field_key_maps.h"

// clang-format off
const QdFieldKeyRow kQdFieldKeys[] = {
    {0xFF50, {39, 42, 42, 17}},     {0xFF51, {23, 25, 23, 20}},     {0xFF52, {33, 42, 33, 20}},
    {0xFF53, {28, 30, 28, 19}},     {0xFF54, {34, 46, 34, 19}},     {0xFF55, {35, 35, 35, 35}},
    {0xFF56, {36, 36, 36, 36}},     {0xFF60, {38, 18, 38, 18}},     {0xFF57, {43, 46, 46, 18}},
    {0xFF08, {1, 3, 11, 0}},        {0xFFFF, {4, 5, 11, 0}},        {0xFF63, {0, 14, 0, 0}},
    {0xFF09, {16, 16, 16, 16}},     {0xFF0D, {21, 19, 21, 19}},     {0xFF8D, {21, 19, 21, 19}},
    {0x41, {0, 58, 0, 0}},          {0x61, {0, 58, 0, 0}},          {0x43, {0, 14, 0, 0}},
    {0x63, {0, 14, 0, 0}},          {0x56, {0, 15, 0, 0}},          {0x76, {0, 15, 0, 0}},
    {0x58, {0, 12, 0, 0}},          {0x78, {0, 12, 0, 0}},          {0x5A, {0, 11, 0, 0}},
    {0x7A, {0, 11, 0, 0}},          {0x1004FF6A, {10, 10, 10, 10}}, {0x1004FF03, {12, 12, 12, 12}},
    {0x1004FF02, {14, 14, 14, 14}}, {0x1004FF04, {15, 15, 15, 15}}, {0x1004FF65, {11, 11, 11, 11}},
    {0xFF1D, {49, 0, 0, 0}},        {0xFF1C, {50, 0, 0, 0}},        {0xFF1E, {51, 0, 0, 0}},
    {0xFF1F, {52, 0, 0, 0}},        {0, {0, 0, 0, 0}},
};

// Letters have a row for each case, such as 0x41 and 0x61, because the lookup compares keysyms
// exactly; a change to one row needs the same change in the other. With control, 0x61 gives 39,
// line start, here, but 58, select all, in the normal map.
const QdFieldKeyRow kQdFieldEmacsKeys[] = {
    {0xFF50, {37, 17, 37, 17}},     {0xFF51, {23, 25, 23, 20}},     {0xFF52, {33, 20, 33, 20}},
    {0xFF53, {28, 30, 28, 19}},     {0xFF54, {34, 19, 34, 19}},     {0xFF55, {35, 35, 35, 35}},
    {0xFF56, {36, 36, 36, 36}},     {0xFF60, {38, 18, 38, 18}},     {0xFF57, {38, 18, 38, 18}},
    {0xFF08, {1, 3, 11, 0}},        {0xFFFF, {1, 3, 11, 0}},        {0xFF63, {0, 14, 0, 0}},
    {0xFF09, {16, 16, 16, 16}},     {0xFF89, {16, 16, 16, 16}},     {0xFF0D, {21, 19, 21, 19}},
    {0xFF8D, {21, 19, 21, 19}},     {0x41, {0, 39, 40, 27}},        {0x61, {0, 39, 40, 27}},
    {0x42, {0, 23, 0, 25}},         {0x62, {0, 23, 0, 25}},         {0x44, {0, 4, 5, 0}},
    {0x64, {0, 4, 5, 0}},           {0x45, {0, 43, 44, 32}},        {0x65, {0, 43, 44, 32}},
    {0x46, {0, 28, 0, 30}},         {0x66, {0, 28, 0, 30}},         {0x48, {0, 1, 0, 3}},
    {0x68, {0, 1, 0, 3}},           {0x4B, {0, 13, 0, 0}},          {0x6B, {0, 13, 0, 0}},
    {0x4C, {0, 47, 0, 0}},          {0x6C, {0, 47, 0, 0}},          {0x4E, {0, 34, 0, 34}},
    {0x6E, {0, 34, 0, 34}},         {0x50, {0, 33, 0, 33}},         {0x70, {0, 33, 0, 33}},
    {0x56, {0, 36, 35, 42}},        {0x76, {0, 36, 35, 42}},        {0x59, {0, 15, 0, 0}},
    {0x79, {0, 15, 0, 0}},          {0x5B, {0, 39, 27, 42}},        {0x5D, {0, 43, 32, 46}},
    {0x1004FF6A, {10, 10, 10, 10}}, {0x1004FF03, {12, 12, 12, 12}}, {0x1004FF02, {14, 14, 14, 14}},
    {0x1004FF04, {15, 15, 15, 15}}, {0x1004FF65, {11, 11, 11, 11}}, {0xFF1D, {49, 0, 0, 0}},
    {0xFF1C, {50, 0, 0, 0}},        {0xFF1E, {51, 0, 0, 0}},        {0xFF1F, {52, 0, 0, 0}},
    {0, {0, 0, 0, 0}},
};
// clang-format on

uint8_t QdFieldKeyMapLookup(const QdFieldKeyRow *map, uint32_t keysym, uint32_t column) {
  // A row holds four codes, so a larger column would read past the array.
  if (column > 3) return 0;
  // The scan stops only at the row with keysym 0, so a map without that last row would be read
  // beyond its end. Of two rows with the same keysym the first wins.
  for (const QdFieldKeyRow *row = map; row->keysym != 0; row++)
    if (row->keysym == keysym) return row->codes[column];
  return 0;
}

// Bits 1 and 2 of the modifiers become the column: modifiers 2 give column 1, 4 give column 2 and
// 6 give column 3.
QdFieldKeyChoice QdFieldChooseFunction(uint32_t keysym, uint32_t modifiers, bool emacs) {
  // Escape is turned away before the map is read; otherwise a missing row would give code 0 and
  // count as text to insert.
  if (keysym == kQdKeyEscape) return {false, 0};
  // This has to come before the lookup, since no column stands for shift.
  if ((modifiers & kQdModifierShift) != 0 && keysym == kQdKeyInsert)
    return {true, kQdFieldFunctionPaste};
  const uint32_t column = (modifiers >> 1) & 3;
  const uint8_t code = QdFieldKeyMapLookup(emacs ? kQdFieldEmacsKeys : kQdFieldKeys, keysym, column);
  // Code 0 has two meanings. With no modifier column it is the insert function, so an ordinary
  // character is handled; with control or alt it means the map has no function, and the key is
  // passed on.
  if (code == 0 && column != 0) return {false, 0};
  return {true, code};
}

// Return (21 and 22) counts as editing, while help (10), tab (16), the focus moves (17 to 20) and
// the codes from 23 up do not. A new code has to be placed with these ranges in mind.
bool QdFieldFunctionEdits(uint8_t code) {
  return code <= 9 || (code >= 11 && code <= 15) || code == 21 || code == 22;
}
