// The fixture of tests that parse expressions of the syntax classes and evaluate them in a
// running handler: their text or first error code, and variables filled from other scripts.
#pragma once

#include <string>
#include <vector>

#include "engine/script/handler.h"
#include "engine/script/var_ref.h"
#include "tests/engine/script/script_fixture.h"

class EvalTest : public SyntaxTest {
 protected:
  void SetUp() override {
    SyntaxTest::SetUp();
    ASSERT_TRUE(handler.beginActivation(ctx, nullptr));
  }
  void TearDown() override {
    handler.endActivation();
    for (QdExpression *e : parsed_) delete e;
  }

  // Parses in the handler; null (and the parse errors kept) when it fails.
  QdExpression *Parse(const std::string &script) {
    QdScriptPoint point(nullptr, nullptr, Utf8(script));
    point.setHandler(&handler);
    QdExpression *root = nullptr;
    QdParseStatus status = point.parseExpression(false, true, root);
    if (status != kQdParseStatusNormal) {
      delete root;
      return nullptr;
    }
    parsed_.push_back(root);
    return root;
  }

  // The text of the evaluated expression, or "error " and the first error code.
  std::string Eval(const std::string &script) {
    QdExpression *expression = Parse(script);
    if (expression == nullptr) return "parse " + FirstCode(gParseErrors);
    ctx.setStatus(kQdExecStatusNormal);
    QdStringRef text = nullptr;
    if (!ctx.evalExprAsString(expression, 1, &text)) return "error " + FirstCode(gExecErrors);
    std::string result = Text(text);
    QdValueRelease(text);
    return result;
  }

  // The type of the evaluated expression's value; None when it does not parse or fails.
  QdExecValueType TypeOf(const char *script) {
    QdExpression *expression = Parse(script);
    if (expression == nullptr) return kQdExecValueTypeNone;
    QdExecValue value;
    expression->eval(ctx, value);
    QdExecValueType type = value.type;
    QdExecValueRelease(value);
    return type;
  }

  // Stores the value of `script` into the variable or element `target` names.
  void Set(const std::string &target, const std::string &script) {
    auto *reference = dynamic_cast<QdVarRef *>(Parse(target));
    QdExpression *expression = Parse(script);
    ASSERT_TRUE(reference != nullptr && expression != nullptr) << target << " " << script;
    QdAutoRef<QdValueRef> value;
    ctx.setStatus(kQdExecStatusNormal);
    ASSERT_TRUE(ctx.evalExprAsValue(expression, 1, &value)) << script;
    ASSERT_TRUE(reference->set(ctx, value, kQdPutInto)) << target;
  }

  static std::string FirstCode(QdScriptErrorList *list) {
    std::string all = ListText(list);
    list->clear();
    return all.substr(0, all.find(','));
  }

  struct EvalCase {
    const char *script;
    const char *expected;
  };

  // In order, since later scripts read the variables earlier ones fill.
  template <size_t kCount>
  void ExpectAll(const EvalCase (&cases)[kCount]) {
    for (const EvalCase &c : cases) EXPECT_EQ(Eval(c.script), c.expected) << c.script;
  }

  QdHandler handler{kQdHandlerTypeMessage, false};
  QdExecContext ctx{nullptr, nullptr, &handler};
  std::vector<QdExpression *> parsed_;
};
