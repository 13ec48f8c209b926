// quaverline-stack: builds a binary stack file from a small description of its cards and the
// scripts of the stack and each card. The description has one line per object:
//   stack "Name" script-file       the stack (first line)
//   size width height              the card size (optional)
//   card "Name" script-file        one card, in order
// Script files are read relative to the description; "#" starts a comment line.
#include <stdio.h>

#include <string>
#include <vector>

#include "engine/installer/installer.h"
#include "engine/stack/stack.h"
#include "foundation/foundation.h"

namespace {

const char kUsage[] = "usage: quaverline-stack DESCRIPTION OUTPUT\n";

bool ReadFile(const std::string &path, std::string *r_text) {
  FILE *file = fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  r_text->clear();
  char buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, file)) > 0) r_text->append(buffer, n);
  const bool ok = ferror(file) == 0;
  fclose(file);
  return ok;
}

// One description line: its word, its quoted name or numbers, and its script file.
struct Line {
  std::string word, name, file;
  int width = 0, height = 0;
};

bool ParseLine(const std::string &text, Line *r_line) {
  const size_t space = text.find(' ');
  r_line->word = text.substr(0, space);
  if (r_line->word == "size")
    return sscanf(text.c_str(), "size %d %d", &r_line->width, &r_line->height) == 2 &&
           r_line->width > 0 && r_line->height > 0 && r_line->width < 65536 &&
           r_line->height < 65536;
  const size_t open = text.find('"');
  const size_t close = open == std::string::npos ? open : text.find('"', open + 1);
  if (close == std::string::npos) return false;
  r_line->name = text.substr(open + 1, close - open - 1);
  const size_t file = text.find_first_not_of(' ', close + 1);
  if (file == std::string::npos) return false;
  r_line->file = text.substr(file);
  return true;
}

// Gives the object its name and the script read from the file.
bool Describe(QdObject *object, const Line &line, const std::string &folder) {
  std::string script;
  if (!ReadFile(folder + line.file, &script)) {
    fprintf(stderr, "quaverline-stack: cannot read %s\n", line.file.c_str());
    return false;
  }
  object->setNameFromCString(line.name.c_str());
  object->setScriptRef(QdInstallerString(script));
  object->setFlag(!script.empty(), kQdObjectFlagHasScript);
  return true;
}

QdStack *Build(const std::string &description_path) {
  std::string description;
  if (!ReadFile(description_path, &description)) return nullptr;
  const size_t slash = description_path.rfind('/');
  const std::string folder =
      slash == std::string::npos ? "" : description_path.substr(0, slash + 1);
  QdStack *stack = nullptr;
  QdRectangle size = {0, 0, 480, 320};
  size_t start = 0;
  for (int number = 1; start < description.size(); ++number) {
    size_t end = description.find('\n', start);
    if (end == std::string::npos) end = description.size();
    const std::string text = description.substr(start, end - start);
    start = end + 1;
    if (text.empty() || text[0] == '#') continue;
    Line line;
    bool ok = ParseLine(text, &line);
    if (ok && line.word == "stack" && stack == nullptr) {
      stack = new QdStack;
      ok = Describe(stack, line, folder);
    } else if (ok && line.word == "size" && stack != nullptr) {
      size.width = static_cast<uint16_t>(line.width);
      size.height = static_cast<uint16_t>(line.height);
      stack->rect = size;
    } else if (ok && line.word == "card" && stack != nullptr) {
      QdCard *card = new QdCard;
      card->id = stack->allocateObjectId();
      card->rect = QdRectangle{0, 0, size.width, size.height};
      stack->appendCard(card);
      ok = Describe(card, line, folder);
    } else {
      ok = false;
    }
    if (!ok) {
      fprintf(stderr, "quaverline-stack: %s:%d: cannot use this line\n", description_path.c_str(),
              number);
      delete stack;
      return nullptr;
    }
  }
  if (stack == nullptr || stack->cards == nullptr) {
    fprintf(stderr, "quaverline-stack: the description names no stack with cards\n");
    delete stack;
    return nullptr;
  }
  stack->currentCard = stack->cards;
  return stack;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    fputs(kUsage, stderr);
    return 2;
  }
  if (!QdInitialize()) return 1;
  if (!QdSInitialize()) {
    QdFinalize();
    return 1;
  }
  QdStackLibraryInitialize();
  int status = 1;
  if (QdStack *stack = Build(argv[1])) {
    QdAutoRef<QdStringRef> message;
    if (QdStackFileSave(stack, QdInstallerString(argv[2]), kQdStackFileVersion7000, &message) ==
        kQdIoStatusNormal) {
      status = 0;
    } else {
      char *text = nullptr;
      if (message && QdStringConvertToUTF8String(message, &text))
        fprintf(stderr, "quaverline-stack: %s\n", text);
      QdMemoryDeallocate(text);
    }
    delete stack;
  }
  QdSFinalize();
  QdFinalize();
  return status;
}
