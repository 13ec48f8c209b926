// The fixture of field tests whose scripts run on the first card of the sample stack: one open
// field, field 1 of that card, at 10,10 with its right and bottom at 200,100.
#pragma once

#include "engine/stack/stack.h"
#include "engine/text/text.h"
#include "tests/engine/syntax/card_script_fixture.h"

class CardFieldTest : public CardScriptTest {
 protected:
  void SetUp() override {
    CardScriptTest::SetUp();
    field_ = new QdField;
    field_->id = stack_->allocateObjectId();
    field_->rect = {10, 10, 200, 100};
    field_->parent = QdObjectHandle(static_cast<QdObject *>(one_));
    stack_->appendControl(field_);
    one_->appendControl(field_);
    field_->open();
  }
  void TearDown() override {
    field_->close();
    CardScriptTest::TearDown();
  }
  QdField *field_ = nullptr;
};
