// The command text of an unhandled pending message.
#include "engine/app/pending_command.h"

#include <string>

#include "engine/script/script.h"

// Turns a message name into command text by looking it up among the language's command keywords.
// Parameters appear only as numbered references, so a count of 2 appends " param(1), param(2)".
bool QdPendingCommandText(QdNameRef message, uint32_t count, QdStringRef *r_text) {
  QdStringRef name = QdNameGetString(message);
  const uint32_t length = QdStringGetLength(name);
  if (length == 0 || length >= kQdKeywordMaxLength) return false;
  char token[kQdKeywordMaxLength];
  for (uint32_t i = 0; i < length; ++i) {
    const char16_t c = QdStringGetCharAtIndex(name, i);
    // Accepting ASCII letters alone also makes the narrowing to char lossless.
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
    token[i] = static_cast<char>(c);
  }
  const QdKeywordEntry *entry = QdKeywordTableSearch(kQdKeywordTableCommands, token, length);
  if (entry == nullptr || entry->type != kQdSymbolTypeCommand) return false;
  // Uses the table's spelling, not the message's.
  std::string text = entry->token;
  for (uint32_t i = 1; i <= count; ++i)
    text += (i == 1 ? " param(" : ", param(") + std::to_string(i) + ")";
  return QdStringCreateWithCString(text.c_str(), r_text);
}
