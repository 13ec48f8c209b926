// The visual statement: "visual effect dissolve slowly", "visual barn door open fast to black",
// "visual effect tName with sound tSound and angle id 3". It reads the effect words, evaluates
// the effect name when it runs (a name's own words count, too) and queues one effect for the
// next card change.
#pragma once

#include "engine/object/object.h"
#include "engine/script/script.h"

// One "with" argument: a name, whether "id" followed it, and its value.
struct QdVisualArgument {
  QdVisualArgument *next = nullptr;
  QdAutoRef<QdStringRef> name;
  bool isId = false;
  QdExpression *value = nullptr;
};

// What the words of one statement (or of an evaluated name) say. The `has…` flags tell a
// name's words apart from the defaults they leave.
struct QdVisualWords {
  QdExpression *effect = nullptr;
  QdExpression *sound = nullptr;
  // Newest first.
  QdVisualArgument *arguments = nullptr;
  uint32_t kind = 0;
  uint32_t direction = 0;
  uint32_t speed = kQdVisualSpeedNormal;
  uint32_t image = kQdVisualImageCard;
  bool hasImage = false;

  QdVisualWords() = default;
  QdVisualWords(const QdVisualWords &) = delete;
  QdVisualWords &operator=(const QdVisualWords &) = delete;
  ~QdVisualWords();
};

// Reads the effect name and the words after it into the record, recording errors at the point.
QdParseStatus QdVisualWordsParse(QdScriptPoint &point, QdVisualWords &r_words);

class QdVisualStatement : public QdStatement {
 public:
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdVisualWords words_;
};

void QdSyntaxRegisterVisualStatement();
