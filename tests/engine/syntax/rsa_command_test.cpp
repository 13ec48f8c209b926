// encrypt and decrypt "using rsa": round trips with keys the test makes, the size checks, and
// one failure text for every bad decryption.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <string>

#include "tests/engine/syntax/command_fixture.h"

namespace {

// Real PEM keys are made once for the suite with the openssl program and then used by scripts that
// encrypt and decrypt. PutKey turns a key file into a script statement, and RunWithKeys puts four
// such statements before a test's body, so the keys are ordinary variables there. The key folder
// is shared by all the tests and removed when the suite ends.
class RsaCommandTest : public CommandRunTest {
 protected:
  static void SetUpTestSuite() {
    CommandRunTest::SetUpTestSuite();
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/qd-rsa-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    // One private key yields all the files: the public key in two PEM encodings and a private copy
    // locked with a passphrase. The && chain stops at the first failure, which the exit status
    // below then shows.
    const std::string commands =
        "cd " + folder_ +
        " && openssl genrsa -out private.pem 2048"
        " && openssl rsa -in private.pem -pubout -out public.pem"
        " && openssl rsa -in private.pem -RSAPublicKey_out -out public_pkcs1.pem"
        " && openssl rsa -in private.pem -aes128 -passout pass:opensesame -out locked.pem";
    ASSERT_EQ(system(("(" + commands + ") 2>/dev/null").c_str()), 0);
  }
  static void TearDownTestSuite() {
    EXPECT_EQ(system(("rm -rf " + folder_).c_str()), 0);
    CommandRunTest::TearDownTestSuite();
  }

  // A statement putting the PEM file's text into the variable, its lines joined by returns.
  static std::string PutKey(const char *file, const char *variable) {
    // For a file with the lines A and B, the statement puts "A" & return & "B" & return into the
    // variable. The lines can be quoted as they are because PEM text holds no quote characters.
    std::ifstream in(folder_ + "/" + file);
    std::string line, expression;
    while (std::getline(in, line))
      expression += (expression.empty() ? "\"" : " & return & \"") + line + "\"";
    return "put " + expression + " & return into " + variable + "\n";
  }

  // The statements after the key files are read into tPrivate, tPublic, tPkcs1 and tLocked.
  std::string RunWithKeys(const std::string &body) {
    return Run(PutKey("private.pem", "tPrivate") + PutKey("public.pem", "tPublic") +
               PutKey("public_pkcs1.pem", "tPkcs1") + PutKey("locked.pem", "tLocked") + body);
  }

  static std::string folder_;
};

std::string RsaCommandTest::folder_;

TEST_F(RsaCommandTest, RoundTripsInBothDirections) {
  // A 2048-bit key gives 256 bytes of output whatever the message length, hence the 256. The
  // second trip goes from the private key to the public one, in its other encoding, and the empty
  // end shows that the last decryption left no error.
  EXPECT_EQ(RunWithKeys("encrypt \"top secret\" using rsa with public key tPublic\n"
                        "put the length of it & \"|\" into gOut\n"
                        "decrypt it using rsa with private key tPrivate\n"
                        "put it & \"|\" after gOut\n"
                        "encrypt \"signed\" using rsa with private key tPrivate\n"
                        "decrypt it using rsa with public key tPkcs1\n"
                        "put it & \"|\" after gOut\n"
                        "encrypt \"locked\" using rsa with public key tPublic\n"
                        "decrypt it using rsa with private key tLocked and passphrase "
                        "\"opensesame\"\n"
                        "put it & \"|\" & the result after gOut"),
            "256|top secret|signed|locked|");
}

TEST_F(RsaCommandTest, SizeChecks) {
  // The message of 244 bytes is accepted and fills 256 bytes; one more byte makes it too large.
  // The word "short" has 5 bytes where 256 are needed, so it fails on size.
  EXPECT_EQ(RunWithKeys("repeat 244 times\nput \"a\" after tMessage\nend repeat\n"
                        "encrypt tMessage using rsa with public key tPublic\n"
                        "put the result & \"|\" & the length of it into gOut\n"
                        "put \"a\" after tMessage\n"
                        "encrypt tMessage using rsa with public key tPublic\n"
                        "put \"|\" & the result after gOut\n"
                        "decrypt \"short\" using rsa with private key tPrivate\n"
                        "put \"|\" & the result after gOut"),
            "|256|error: message too large|error: invalid message size");
}

TEST_F(RsaCommandTest, EveryBadDecryptionHasOneText) {
  // Placing "kept" in "it" beforehand proves that a failed decryption empties "it", since nothing
  // stands between the two bars. The 256 zero bytes have the right size, so they pass the size
  // check and fail in the decryption itself, with the same text.
  EXPECT_EQ(RunWithKeys("encrypt \"x\" using rsa with public key tPublic\n"
                        "put it into tData\n"
                        // Any other byte: the envelope may already hold a "z" there.
                        "if char 100 of tData is \"z\" then put \"y\" into char 100 of tData\n"
                        "else put \"z\" into char 100 of tData\n"
                        "put \"kept\" into it\n"
                        "decrypt tData using rsa with private key tPrivate\n"
                        "put the result & \"|\" & it into gOut\n"
                        "repeat 256 times\nput numToByte(0) after tZero\nend repeat\n"
                        "decrypt tZero using rsa with private key tPrivate\n"
                        "put \"|\" & the result after gOut"),
            "error: SSL operation failed||error: SSL operation failed");
}

TEST_F(RsaCommandTest, KeysThatCannotBeReadAreInvalid) {
  // The last two cases decrypt a single byte, which is also a wrong size, yet the key error is
  // expected: the key has to be read before the data is measured.
  const char *cases[] = {
      "encrypt \"x\" using rsa with public key \"not a key\"",
      "encrypt \"x\" using rsa with public key tPrivate",
      "decrypt \"x\" using rsa with private key tLocked and passphrase \"wrong\"",
      "decrypt \"x\" using rsa with private key tLocked",
  };
  for (const char *command : cases) {
    const std::string result = RunWithKeys(std::string(command) + "\nput the result into gOut");
    // Only the start of the text is compared, so more detail may follow it.
    EXPECT_EQ(result.rfind("error: invalid key", 0), 0u) << command << ": " << result;
  }
}

}  // namespace
