// Parse and execution of the visual statement. The evaluated name is read again into a record
// of its own each time the statement runs, so a name's words never change the statement.
#include "engine/syntax/visual_statement.h"

#include "engine/syntax/syntax_template.h"

namespace {

enum : uint16_t {
  kVisualParseErrorSecondDirection = 444,
  kVisualParseErrorEffect = 448,
  kVisualParseErrorArgument = 471,
  kVisualExecErrorValue = 623,
};

constexpr uint16_t kWordWith = 42;
constexpr uint16_t kWordSound = 43;

bool IsWordToken(QdTokenClass token_class) {
  return token_class == kQdTokenClassIdentifier || token_class == kQdTokenClassQuote ||
         token_class == kQdTokenClassText;
}

// The next token when it is a word (left read); false, with the token put back, otherwise.
bool NextWord(QdScriptPoint &point) {
  QdTokenClass token_class;
  QdParseStatus status = point.next(token_class);
  if (status != kQdParseStatusNormal) return false;
  if (IsWordToken(token_class)) return true;
  point.backup();
  return false;
}

void FreeArguments(QdVisualArgument *argument) {
  while (argument != nullptr) {
    QdVisualArgument *next = argument->next;
    delete argument->value;
    delete argument;
    argument = next;
  }
}

// The arguments after "with" (and after its sound): name [id] value, joined by "and". An
// argument without a name or a value is recorded and skipped.
void ParseArguments(QdScriptPoint &point, QdVisualWords &r_words) {
  do {
    QdTokenClass token_class;
    if (point.next(token_class) != kQdParseStatusNormal) {
      gParseErrors->addAtPoint(kVisualParseErrorArgument, point);
      return;
    }
    if (token_class != kQdTokenClassIdentifier) {
      gParseErrors->addAtPoint(kVisualParseErrorArgument, point);
      continue;
    }
    auto *argument = new QdVisualArgument;
    argument->name = QdAutoRef<QdStringRef>::Retained(point.getTokenString());
    argument->isId = QdParseSkipWord(point, "id");
    if (point.parseExpression(true, false, argument->value) != kQdParseStatusNormal) {
      gParseErrors->addAtPoint(kVisualParseErrorArgument, point);
      FreeArguments(argument);
      continue;
    }
    argument->next = r_words.arguments;
    r_words.arguments = argument;
  } while (QdParseSkipWord(point, "and"));
}

// "with [sound S] [and] arguments": true when the statement ends after it.
QdParseStatus ParseWith(QdScriptPoint &point, QdVisualWords &r_words) {
  if (QdParseSkipWord(point, "sound")) {
    delete r_words.sound;
    r_words.sound = nullptr;
    if (point.parseExpression(true, false, r_words.sound) != kQdParseStatusNormal)
      return QdParseFail(point, kVisualParseErrorEffect);
    if (!QdParseSkipWord(point, "and")) return kQdParseStatusNormal;
  }
  ParseArguments(point, r_words);
  return kQdParseStatusNormal;
}

void StoreSpeed(uint32_t word, QdVisualWords &r_words) {
  if (r_words.speed == kQdVisualSpeedVery)
    r_words.speed = word == kQdVisualSpeedFast ? kQdVisualSpeedVeryFast : kQdVisualSpeedVerySlow;
  else
    r_words.speed = word;
}

}  // namespace

QdVisualWords::~QdVisualWords() {
  delete effect;
  delete sound;
  FreeArguments(arguments);
}

QdParseStatus QdVisualWordsParse(QdScriptPoint &point, QdVisualWords &r_words) {
  QdParseSkipWord(point, "effect");
  QdTokenClass token_class;
  if (point.next(token_class) != kQdParseStatusNormal)
    return QdParseFail(point, kVisualParseErrorEffect);
  const QdKeywordEntry *row = nullptr;
  if (point.lookup(kQdKeywordTableVisualEffects, row) == kQdParseStatusNormal && row != nullptr &&
      row->which != kQdVisualWordEffect)
    r_words.kind = row->which;
  point.backup();
  delete r_words.effect;
  r_words.effect = nullptr;
  if (point.parseExpression(false, true, r_words.effect) != kQdParseStatusNormal)
    return QdParseFail(point, kVisualParseErrorEffect);
  QdParseStatus status = kQdParseStatusNormal;
  while (NextWord(point)) {
    if (point.lookup(kQdKeywordTableVisualEffects, row) != kQdParseStatusNormal ||
        row == nullptr) {
      status = QdParseFail(point, kVisualParseErrorEffect);
      break;
    }
    const uint32_t word = row->which;
    if (word >= kQdVisualDirectionClose && word <= kQdVisualDirectionTop) {
      if (r_words.direction != 0) {
        status = QdParseFail(point, kVisualParseErrorSecondDirection);
        break;
      }
      r_words.direction = word;
    } else if (word >= kQdVisualSpeedVery && word <= kQdVisualSpeedFast) {
      StoreSpeed(word, r_words);
    } else if (word >= kQdVisualImageBlack && word <= kQdVisualImageWhite) {
      r_words.image = word;
      r_words.hasImage = true;
    } else if (word == kWordWith) {
      status = ParseWith(point, r_words);
      break;
    }
    // Effect words after the first, "effect", "to", "from", "sound" alone and "option" are
    // filler.
  }
  // "very" with no speed word after it is the slowest speed, not a speed without a duration.
  if (r_words.speed == kQdVisualSpeedVery) r_words.speed = kQdVisualSpeedVerySlow;
  return status;
}

QdParseStatus QdVisualStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  return QdVisualWordsParse(point, words_);
}

void QdVisualStatement::exec(QdExecContext &ctx) {
  QdAutoRef<QdStringRef> name, sound;
  if (!ctx.evalExprAsString(words_.effect, kVisualExecErrorValue, &name)) return;
  if (!ctx.evalOptionalExprAsStringOrNull(words_.sound, kVisualExecErrorValue, &sound)) return;

  // The name's own words, read without recording errors: "iris close fast" in a variable.
  QdVisualWords named;
  {
    QdScriptPoint point(ctx.getObject(), ctx.getHandlerList(), name);
    ++gErrorLock;
    QdVisualWordsParse(point, named);
    --gErrorLock;
  }
  auto effect = new QdVisualEffect;
  effect->name = name;
  if (sound && QdStringGetLength(sound) != 0) effect->sound = sound;
  effect->kind = named.kind != 0 ? named.kind : words_.kind;
  effect->direction = named.direction != 0 ? named.direction : words_.direction;
  effect->speed = int32_t(named.speed != kQdVisualSpeedNormal ? named.speed : words_.speed);
  effect->image = int32_t(named.hasImage ? named.image : words_.image);
  // Newest first in the statement: each goes to the front, giving the order written.
  for (QdVisualArgument *argument = words_.arguments; argument != nullptr;
       argument = argument->next) {
    QdAutoRef<QdStringRef> value;
    if (!ctx.evalExprAsString(argument->value, kVisualExecErrorValue, &value)) {
      effect->clear();
      delete effect;
      return;
    }
    auto *node = new QdVisualEffectArgument;
    node->key = argument->name;
    if (argument->isId) {
      QdStringRef text = nullptr;
      QdStringFormat(&text, "id %@", value.get());
      value.reset(text);
    }
    node->value = value;
    node->next = effect->arguments;
    effect->arguments = node;
  }
  QdVisualEffectQueueAppend(effect);
}

void QdSyntaxRegisterVisualStatement() {
  QdSyntaxRegisterStatement(kQdCommandIdVisual,
                            [](QdCommandId) -> QdStatement * { return new QdVisualStatement; });
}
