// The URL, name-server, matrix and legacy cipher functions in a real installer: the stack's own
// handlers answer "getCachedURLs" and "getURLStatus", the name servers are those of
// /etc/resolv.conf, and the matrix functions take arrays built by the script.
#include <fstream>
#include <sstream>

#include "tests/engine/program/stack_script_fixture.h"

namespace {

class EngineFunctionsProgramTest : public StackScriptProgramTest {};

const char kHandlers[] =
    "on getCachedURLs\n"
    "  return \"http://a.example/\" & return & \"http://b.example/\"\n"
    "end getCachedURLs\n"
    "on getURLStatus pUrl\n"
    "  if pUrl is \"http://gone.example/\" then exit getURLStatus\n"
    "  return \"cached\" && pUrl && the paramCount && word 1 of the name of the target\n"
    "end getURLStatus\n";

TEST_F(EngineFunctionsProgramTest, CachedUrlsAndStatusComeFromTheScriptsHandlers) {
  RunResult run = Run(
      "  put \"cached:\" && line 2 of the cachedURLs && line 1 of cachedURL() into msg\n"
      "  put \"status:\" && urlStatus(\"http://x.example/\") into msg\n"
      // A handler that answers nothing gives empty, not what an earlier command left.
      "  go card \"Nope\"\n"
      "  put \"gone:[\" & urlStatus(\"http://gone.example/\") & \"]\" into msg\n",
      kHandlers);
  ExpectLines(run, "cached: http://b.example/ http://a.example/\n");
  // The handler runs as part of the asking one: the target stays the card openStack went to.
  ExpectLines(run, "status: cached http://x.example/ 1 card\n");
  ExpectLines(run, "gone:[]\n");
}

// The name servers of the system, joined by "|": the address after each "nameserver" word that
// starts a line of resolv.conf.
std::string SystemNameServers() {
  std::ifstream file("/etc/resolv.conf");
  std::string line, lines;
  while (std::getline(file, line)) {
    std::istringstream words(line);
    std::string word, server;
    if (!(words >> word) || word != "nameserver" || !(words >> server) || server[0] == '#')
      continue;
    lines += (lines.empty() ? "" : "|") + server;
  }
  return lines;
}

TEST_F(EngineFunctionsProgramTest, DnsServersAreTheSystemsUntilTheNetworkIsDenied) {
  RunResult run = Run(
      "  put the dnsServers into tServers\n"
      "  replace return with \"|\" in tServers\n"
      "  put \"servers:[\" & tServers & \"]\" into msg\n"
      "  set the securityPermissions to \"disk\"\n"
      "  tryIt \"get the dnsServers\"\n");
  ExpectLines(run, "servers:[" + SystemNameServers() + "]\n");
  ExpectLines(run, "680\n");
}

struct MatrixCase {
  const char *expression;
  const char *expected;  // the value, or the first error code
};

// "tA" is the 2x3 matrix 1..6 and "tB" the 3x2 matrix 7..12, both from row 1 and column 1;
// "tZ" starts at 0,0; "tU" and "tV" are the vectors a=1,b=2 and a=3,b=4,c=9.
const MatrixCase kMatrixCases[] = {
    {"tProduct[\"1,1\"] & comma & tProduct[\"2,2\"]", "50,167"},
    {"the number of elements of tProduct", "4"},
    {"matrixMultiply(tA, \"x\")", "305"},
    {"matrixMultiply(tA, tZ)", "305"},
    {"matrixMultiply(tA, tEmpty)", "305"},
    {"matrixMultiply(tB, tB)", "305"},
    {"vectorDotProduct(tU, tV)", "11"},
    {"vectorDotProduct(tV, tU)", "891"},
    {"vectorDotProduct(tEmpty, tU)", "0"},
    {"vectorDotProduct(tU, tWord)", "891"},
};

TEST_F(EngineFunctionsProgramTest, MatricesAndVectors) {
  std::string body =
      "  put 0 into n\n"
      "  repeat with r = 1 to 2\n"
      "    repeat with c = 1 to 3\n"
      "      add 1 to n\n"
      "      put n into tA[r & comma & c]\n"
      "      put n + 6 into tB[c & comma & r]\n"
      "    end repeat\n"
      "  end repeat\n"
      "  put 1 into tZ[\"0,0\"]\n"
      "  put 1 into tU[\"a\"]\n"
      "  put 2 into tU[\"b\"]\n"
      "  put 3 into tV[\"a\"]\n"
      "  put 4 into tV[\"b\"]\n"
      "  put 9 into tV[\"c\"]\n"
      "  put \"x\" into tWord[\"a\"]\n"
      "  put \"y\" into tWord[\"b\"]\n"
      "  put matrixMultiply(tA, tB) into tProduct\n";
  for (const MatrixCase &c : kMatrixCases)
    body += std::string("  try\n    put \"case:\" && (") + c.expression +
            ") into msg\n  catch tError\n    put \"case:\" && item 1 of line 1 of tError into "
            "msg\n  end try\n";
  RunResult run = Run(body);
  size_t at = 0;
  for (const MatrixCase &c : kMatrixCases) {
    const std::string line = std::string("case: ") + c.expected + "\n";
    size_t found = run.output.find(line, at);
    EXPECT_NE(found, std::string::npos) << c.expression << "\n" << run.output;
    if (found != std::string::npos) at = found + line.size();
  }
}

// The parse rule of each function: its parameter count, else its own parse error.
TEST_F(EngineFunctionsProgramTest, ParameterCountsAndTheLegacyCipher) {
  RunResult run = Run(
      "  put \"matrixMultiply(1)\" & return & \"vectorDotProduct(1,2,3)\" & return & "
      "\"urlStatus()\" into tCalls\n"
      "  repeat for each line tCall in tCalls\n"
      "    set the script of this card to \"on x\" & return & \"get\" && tCall & return & "
      "\"end x\"\n"
      "    put \"parse:\" && item 1 of line 1 of the result into msg\n"
      "  end repeat\n"
      "  try\n"
      "    get qdEncrypt(\"text\")\n"
      "    put \"qdEncrypt answered\" into msg\n"
      "  catch tError\n"
      "    put \"qdEncrypt failed\" into msg\n"
      "  end try\n");
  for (const char *line : {"parse: 238\n", "parse: 572\n", "parse: 439\n", "qdEncrypt failed\n"})
    ExpectLines(run, line);
}

}  // namespace
