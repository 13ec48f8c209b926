// The encrypt and decrypt commands and the cipherNames and randomBytes functions, through
// scripts: the "Salted__" envelope, the key form, the refusals and their texts.
#include <gtest/gtest.h>

#include "tests/engine/syntax/command_fixture.h"

namespace {

using CipherCommandTest = CommandRunTest;

// The 32 bytes are the 8 of "Salted__", 8 of salt and one 16-byte block, since the 11 bytes of
// "hello world" are padded to a full block. The text ends in a bare bar because the result is
// empty after a decryption that worked.
TEST_F(CipherCommandTest, PasswordFormWritesTheSaltedEnvelopeAndDecryptsBack) {
  EXPECT_EQ(Run("encrypt \"hello world\" using \"aes-128-cbc\" with password \"secret\"\n"
                "put it into tData\n"
                "put char 1 to 8 of tData & \"|\" & the length of tData & \"|\" into gOut\n"
                "decrypt tData using \"aes-128-cbc\" with password \"secret\"\n"
                "put it & \"|\" & the result after gOut"),
            "Salted__|32|hello world|");
}

// With no salt given, the same text and password give two different envelopes, hence "false". With
// the salt fixed the output is repeatable, hence "true", which is what lets other tests compare
// exact bytes.
TEST_F(CipherCommandTest, EachPasswordEncryptionHasItsOwnSaltUnlessOneIsGiven) {
  EXPECT_EQ(Run("encrypt \"x\" using \"aes-256-cbc\" with password \"p\"\nput it into tOne\n"
                "encrypt \"x\" using \"aes-256-cbc\" with password \"p\"\n"
                "put (it is tOne) into gOut\n"
                "encrypt \"x\" using \"aes-256-cbc\" with password \"p\" and salt \"s\"\n"
                "put it into tOne\n"
                "encrypt \"x\" using \"aes-256-cbc\" with password \"p\" and salt \"s\"\n"
                "put \"|\" & (it is tOne) after gOut"),
            "false|true");
}

// The bytes `openssl enc -aes-128-cbc -md md5 -pass pass:secret -S 6162636465666768` and
// `openssl enc -aes-128-cbc -K 3031...66 -iv 0` write for "hello".
TEST_F(CipherCommandTest, OutputMatchesTheClassicFormat) {
  // The first 16 characters are the readable header, "Salted__" and the given salt, so only what
  // follows is base64 encoded. The key form writes no header, which is why the whole of it is
  // encoded there.
  EXPECT_EQ(Run("encrypt \"hello\" using \"aes-128-cbc\" with password \"secret\" and salt "
                "\"abcdefgh\"\n"
                "put char 1 to 16 of it & \"|\" & base64Encode(char 17 to -1 of it) into gOut\n"
                "encrypt \"hello\" using \"aes-128-cbc\" with key \"0123456789abcdef\"\n"
                "put \"|\" & base64Encode(it) after gOut"),
            "Salted__abcdefgh|fMGRb+mUCP0OEgNTwV+4ng==|Z0x+8454yr2c7JwSWCOmOQ==");
}

// The older listed ciphers run too: the bytes `openssl enc -provider legacy -provider default`
// writes for "hello" with the same key and a zero IV, and one password envelope.
TEST_F(CipherCommandTest, TheOlderListedCiphersEncryptAsTheToolDoes) {
  // The expected lengths differ with the cipher: rc4 is a stream cipher and gives 5 bytes for the
  // 5 of "hello", the ciphers with 8-byte blocks pad to 8, and seed-cbc pads to 16.
  const std::pair<const char *, const char *> cases[] = {
      {"bf-cbc", "pu4gkbAXjrE="},
      {"cast5-cbc", "15tCjuvWvSs="},
      {"rc2-cbc", "seDklV6/cVA="},
      {"rc4", "7A0sNZI="},
      {"seed-cbc", "OHimzAoWGf1h8LseI+IUEA=="},
  };
  // The leading bar of the expected text stands after an empty result, so a refused encryption
  // shows its message there. The decryption reads the ciphertext from it and overwrites it, so the
  // encoded form has to be stored in gOut first.
  for (const auto &[cipher, expected] : cases)
    EXPECT_EQ(Run(std::string("encrypt \"hello\" using \"") + cipher +
                  "\" with key \"0123456789abcdef\"\n"
                  "put the result & \"|\" & base64Encode(it) & \"|\" into gOut\n"
                  "decrypt it using \"" +
                  cipher + "\" with key \"0123456789abcdef\"\nput it after gOut"),
              std::string("|") + expected + "|hello")
        << cipher;
  // DES takes a 64-bit key, so it runs apart from the loop with eight characters. The last
  // decryption names no salt and still succeeds, because the salt is read from the envelope, which
  // is in it since the put between leaves it alone.
  EXPECT_EQ(Run("encrypt \"hello\" using \"des-cbc\" with key \"01234567\"\n"
                "put base64Encode(it) into gOut\n"
                "encrypt \"hello\" using \"des-cbc\" with password \"secret\" and salt "
                "\"abcdefgh\"\n"
                "put \"|\" & base64Encode(char 17 to -1 of it) after gOut\n"
                "decrypt it using \"des-cbc\" with password \"secret\"\nput \"|\" & it after gOut"),
            "EPWZJQJI3R4=|/1eQ67hQfQI=|hello");
}

TEST_F(CipherCommandTest, AGivenSaltWinsOverTheEnvelopesOwn) {
  // The envelope holds the salt 12345678, so giving 87654321 derives another key and the
  // decryption fails instead of falling back to the stored salt. The "-" put into it beforehand
  // shows that the failure empties it: the text after "abc|" is empty, and "false" says the result
  // holds a message.
  EXPECT_EQ(Run("encrypt \"abc\" using \"aes-128-cbc\" with password \"p\" and salt \"12345678\"\n"
                "put it into tData\n"
                "decrypt tData using \"aes-128-cbc\" with password \"p\" and salt \"12345678\"\n"
                "put it into gOut\n"
                "put \"-\" into it\n"
                "decrypt tData using \"aes-128-cbc\" with password \"p\" and salt \"87654321\"\n"
                "put \"|\" & it & \"|\" & (the result is empty) after gOut"),
            "abc||false");
}

TEST_F(CipherCommandTest, KeyFormRoundTripsWithAnIv) {
  // The key form stores neither salt nor IV in its output, so the decryption has to be given the
  // same sixteen-character IV again.
  EXPECT_EQ(Run("encrypt \"some text\" using \"aes-128-cbc\" with key \"0123456789abcdef\" and "
                "iv \"fedcba9876543210\"\n"
                "decrypt it using \"aes-128-cbc\" with key \"0123456789abcdef\" and "
                "iv \"fedcba9876543210\"\nput it into gOut"),
            "some text");
}

// A refused encryption leaves "it" alone; a failed decryption empties it, so that no text of
// before passes for plain text.
TEST_F(CipherCommandTest, RefusalsGoToTheResult) {
  // Each expected text is the result, a bar, and what it holds afterwards. AES-128 wants exactly
  // 16 characters of key, so both 5 and 17 are refused. The two failing decryptions stop at
  // different checks: 23 bytes are no whole number of 16-byte blocks, while "sixteen bytes!!!" is
  // exactly one block and fails only when its padding is examined.
  const std::pair<const char *, const char *> cases[] = {
      {"encrypt \"x\" using \"aes-128-cbc\" with key \"short\"",
       "invalid keystring for specified keysize|kept"},
      {"encrypt \"x\" using \"aes-128-cbc\" with key \"0123456789abcdef0\"",
       "invalid keystring for specified keysize|kept"},
      {"encrypt \"x\" using \"no-such-cipher\" with password \"p\"", "invalid cipher name|kept"},
      // Larger than the library's largest key: refused before any buffer is filled.
      {"encrypt \"x\" using \"aes-128-cbc\" with password \"p\" at 1024 bit",
       "invalid keystring for specified keysize|kept"},
      {"encrypt \"x\" using \"aes-128-cbc\" with password \"p\" at 2049 bit",
       "error: SSL operation failed|kept"},
      {"decrypt \"not an envelope at all!\" using \"aes-128-cbc\" with key \"0123456789abcdef\"",
       " (SSL error: wrong final block length)|"},
      {"decrypt \"sixteen bytes!!!\" using \"aes-128-cbc\" with key \"0123456789abcdef\"",
       " (SSL error: bad decrypt)|"},
      // Past 65535 bits the command does nothing at all.
      {"encrypt \"x\" using \"aes-128-cbc\" with password \"p\" at 70000 bit", "|kept"},
  };
  // Each run fills it with "kept" first, so that "kept" after the bar proves the command did not
  // touch it and nothing after the bar proves it was emptied.
  for (const auto &[command, text] : cases)
    EXPECT_EQ(Run(std::string("put \"kept\" into it\n") + command +
                  "\nput the result & \"|\" & it into gOut"),
              text)
        << command;
}

TEST_F(CipherCommandTest, KeyBitsChooseTheKeyLengthOfAVariableLengthCipher) {
  // 128 bits agree with the sixteen characters of the key, so the result stays empty. One byte of
  // text is padded to a single block of 16, with no envelope in front.
  EXPECT_EQ(Run("encrypt \"x\" using \"aes-128-cbc\" with key \"0123456789abcdef\" at 128 bit\n"
                "put the result & \"|\" & the length of it into gOut"),
            "|16");
}

TEST_F(CipherCommandTest, CipherNamesAndRandomBytes) {
  // A count of 0 is allowed and gives empty data. The last comparison draws twice, and two equal
  // draws of 16 random bytes are too unlikely to upset the test.
  EXPECT_EQ(Run("put (\"aes-128-cbc,128\" is among the lines of the cipherNames) into gOut\n"
                "put \"|\" & the length of randomBytes(0) & \"|\" & the length of "
                "randomBytes(32) after gOut\n"
                "put \"|\" & (randomBytes(16) is randomBytes(16)) after gOut"),
            "true|0|32|false");
}

TEST_F(CipherCommandTest, RandomBytesRefusesACountThatIsNoNumber) {
  const std::string result = Run("put randomBytes(\"many\") into gOut");
  // Looks for the code at the very start, as further error lines may follow it. Run puts parse
  // errors before execution errors, so this also shows that the script parsed and failed only when
  // it ran.
  EXPECT_EQ(result.rfind("error 717,", 0), 0u) << result;
}

using CipherParseTest = CommandParseTest;

TEST_F(CipherParseTest, SyntaxErrors) {
  constexpr QdCommandId kEncrypt = 38;
  // Only the first parse error code is compared, and an empty code means the statement parses. A
  // salt belongs to the password form alone: after a key it gets 469, the same code as the unknown
  // word foo.
  const std::pair<const char *, const char *> cases[] = {
      {"encrypt x using \"aes-128-cbc\" with password p and salt s and iv v at 128 bit", ""},
      {"encrypt x using rsa with private key k and passphrase p", ""},
      {"encrypt x using \"aes-128-cbc\" with key k and salt s", "469"},
      {"encrypt x using \"aes-128-cbc\" with key k and foo", "469"},
      {"encrypt x \"aes-128-cbc\"", "460"},
      {"encrypt x using \"aes-128-cbc\" password p", "461"},
      {"encrypt x using rsa with secret key k", "469"},
      {"encrypt x using \"aes-128-cbc\" with password p at 128 bogus", "462"},
  };
  for (const auto &[script, code] : cases) EXPECT_EQ(ParseCode(kEncrypt, script), code) << script;
}

TEST_F(CipherParseTest, RandomBytesTakesOneParameter) {
  constexpr QdCommandId kPut = 85;
  // The number of parameters is settled while parsing, unlike a count that is no number, which is
  // refused only when the function runs.
  EXPECT_EQ(ParseCode(kPut, "put randomBytes(1, 2) into x"), "497");
  EXPECT_EQ(ParseCode(kPut, "put randomBytes(8) into x"), "");
}

}  // namespace
