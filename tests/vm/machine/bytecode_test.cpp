// The bytecode check: instruction decoding, operand counts and kinds, jump targets that must
// start an instruction inside the handler, register counts and variable slots.
#include "tests/vm/machine/machine_fixture.h"

namespace {

class BytecodeTest : public VmTest {};

const char kPrologue[] = R"(module code.test
dependency __builtin__
value one 1
type any foreign "0"
type h handler (in a as any, inout b as any) returns any
import counted from __builtin__ handler RepeatCounted
import number from __builtin__ type number
variable v any
variable w any
constant c one
typedef t any
handler run h
  local l as any
)";

// Reads the module with the body as its handler "run" (and any handlers after it) and makes it
// usable with the builtin shims; "" when that works, else the message raised.
std::string Check(const std::string &body, QdTestModule *r_module) {
  QdTestBytes bytes = QdTestAssemble(kPrologue + body + "\nend\n");
  if (!QdTestReadModule(bytes, r_module)) return "read: " + QdTestCaughtMessage();
  QdScriptSetBuiltinModuleHooks(r_module->get(), nullptr, nullptr, &kQdScriptBuiltinShims);
  if (QdScriptModuleEnsureUsable(r_module->get())) return "";
  return QdTestCaughtMessage();
}

std::string Registers(uint32_t first, uint32_t count) {
  std::string text;
  for (uint32_t i = 0; i < count; i++) text += " r" + std::to_string(first + i);
  return text;
}

std::string Numbers(uint32_t count) {
  std::string text;
  for (uint32_t i = 0; i < count; i++) text += " " + std::to_string(i + 1);
  return text;
}

TEST_F(BytecodeTest, HandlersAreCheckedInstructionByInstruction) {
  const std::string malformed = "code.test is not valid - malformed bytecode";
  const struct {
    std::string body;
    bool valid;
  } cases[] = {
      {"return", true},
      {"return l", true},
      {"", false},                              // an empty range
      {"start:\njump start\nreturn", true},     // a jump to the start
      {"jump finish\nreturn\nfinish:", false},  // a jump to the finish address
      {"op 0 2\nreturn", false},                // one byte on: inside the jump
      {"jump-if-false a back\nback:\nreturn", true},
      {"op 0" + Numbers(15) + "\nreturn", false},  // f0 00 and fifteen arguments
      {"assign-constant l 0\nreturn l", true},
      {"assign-constant l 1\nreturn l", false},  // constant index equal to the value count
      {"l1:\nreturn\njump l1", false},           // unreachable jump after the last return
      {"bytes 15 80\nend\nhandler more h\nreturn", false},  // varint completed past the end
      {"return r4294967295", false},
      {"return a b", false},
      {"op 4 0\nreturn", false},  // assign with one operand
      {"invoke run l a b\nreturn", true},
      {"invoke counted l b\nreturn", true},  // an import judged by its kind
      {"invoke v l\nreturn", false},
      {"invoke-value a l b\nreturn", true},
      {"op 7 0\nreturn", false},
      {"fetch l c\nfetch l v\nfetch l run\nfetch l counted\nreturn", true},
      {"fetch l t\nreturn", false},
      {"fetch l number\nreturn", false},
      {"fetch l 99\nreturn", false},
      {"store l v\nreturn", true},
      {"store l c\nreturn", false},
      {"assign-list l\nassign-list l a b\nreturn", true},
      {"assign-array l a b\nassign-array l\nreturn", true},
      {"assign-array l a\nreturn", false},
      {"reset\nreset" + Registers(0, 256) + "\nreturn", true},
      {"reset" + Registers(0, 257) + "\nreturn", false},  // more arguments than decoding holds
      {"op 13\nreturn", false},
      {"return\nbytes 10", false},                   // an argument missing at the end
      {"bytes 15 80 80 80 80 80 00\nreturn", true},  // a long encoding of register 0
      {"bytes 15 80 80 80 80 10\nreturn", false},    // a register beyond 32 bits
  };
  for (const auto &entry : cases) {
    QdTestModule module;
    EXPECT_EQ(Check(entry.body, &module), entry.valid ? "" : malformed) << entry.body;
  }
}

TEST_F(BytecodeTest, RegisterCountCoversParametersLocalsAndEveryRegisterNamed) {
  const struct {
    const char *body;
    uint32_t registers;
  } cases[] = {
      {"return", 3},
      {"reset r9\nreturn", 10},
      {"assign-constant r4 0\nreturn r6", 7},
  };
  for (const auto &entry : cases) {
    QdTestModule module;
    ASSERT_EQ(Check(entry.body, &module), "") << entry.body;
    QdScriptDefinition *run = module->definitions[6];
    ASSERT_EQ(run->kind, kQdScriptDefinitionKindHandler);
    EXPECT_EQ(reinterpret_cast<QdScriptHandlerDefinition *>(run)->register_count, entry.registers)
        << entry.body;
  }
}

TEST_F(BytecodeTest, VariablesGetSlotsInDefinitionOrder) {
  QdTestModule module;
  ASSERT_EQ(Check("return", &module), "");
  EXPECT_EQ(module->slot_count, 2u);
  EXPECT_EQ(reinterpret_cast<QdScriptVariableDefinition *>(module->definitions[2])->slot_index, 0u);
  EXPECT_EQ(reinterpret_cast<QdScriptVariableDefinition *>(module->definitions[3])->slot_index, 1u);
}

TEST_F(BytecodeTest, DecodingStopsAtTheEndGiven) {
  const struct {
    QdTestBytes bytes;
    bool decodes;
    uint32_t operation, count;
  } cases[] = {
      {{0x36, 0x07, 0x02, 0x03}, true, 6, 3},
      {{0x21, 0x03, 0x90, 0x00}, true, 1, 2},
      {{0x05}, true, 5, 0},
      {{0xF0}, false, 0, 0},
      {{0xF0, 0x00}, false, 0, 0},
      {{0x21, 0x03, 0x90}, false, 0, 0},
  };
  for (const auto &entry : cases) {
    const uint8_t *cursor = entry.bytes.data();
    QdScriptOpcode operation = 99;
    uint32_t arguments[kQdScriptMaxInstructionArguments], count = 99;
    ASSERT_EQ(QdScriptDecodeInstruction(&cursor, cursor + entry.bytes.size(), &operation, arguments,
                                        &count),
              entry.decodes);
    if (!entry.decodes) continue;
    EXPECT_EQ(cursor, entry.bytes.data() + entry.bytes.size());
    EXPECT_EQ(operation, entry.operation);
    EXPECT_EQ(count, entry.count);
  }
  // 90 00 is the patchable form of the offset 16: forwards by 8.
  EXPECT_EQ(QdScriptJumpDistance(16), 8);
  EXPECT_EQ(QdScriptJumpDistance(17), -8);
}

}  // namespace
