// The desktop interface: registry path rules and types, "not supported" answers, resolv.conf.
#include <gtest/gtest.h>

#include "platform/linux-system/desktop_interface.h"
#include "platform/linux-system/system_layer.h"
#include "platform/linux-system/system_paths.h"

namespace {

// Checks the registry helpers and the resolver file parser on fixed text, so that no real registry
// is needed. A path is first split into its parts, and the split result is what the query and set
// checks judge, each with its own rules. The registry operations report their refusal through an
// error string while the call itself succeeds. Just the last check, the listing of DNS servers,
// depends on the machine.
TEST(Registry, KeyPathsSplitIntoRootSubkeyAndValueName) {
  struct Case {
    std::u16string path;
    std::u16string root, subkey, value_name;
    // The flags tell an absent part from an empty one: a path ending in a backslash has a value
    // name that is empty, while a bare root has none.
    bool has_subkey, has_value_name;
    const char *query_error;
    const char *set_error;
  };
  // The last backslash divides subkey from value name, so a path with just one has no subkey; a
  // query accepts that and a set does not. Roots match in any case, but the short form HKCU still
  // splits and is then refused by both checks.
  const Case cases[] = {
      {u"HKEY_CURRENT_USER", u"HKEY_CURRENT_USER", u"", u"", false, false, "no key",
       "bad key specified"},
      {u"HKEY_CURRENT_USER\\x", u"HKEY_CURRENT_USER", u"", u"x", false, true, nullptr,
       "bad key specified"},
      {u"HKEY_CURRENT_USER\\Software\\", u"HKEY_CURRENT_USER", u"Software", u"", true, true,
       nullptr, nullptr},
      {u"hkey_local_machine\\a\\b\\c", u"hkey_local_machine", u"a\\b", u"c", true, true, nullptr,
       nullptr},
      {u"HKCU\\a\\b", u"HKCU", u"a", u"b", true, true, "bad key", "bad key"},
  };
  for (const Case &c : cases) {
    QdRegistryPath split = QdRegistrySplitValuePath(c.path);
    EXPECT_EQ(split.root, c.root);
    EXPECT_EQ(split.subkey, c.subkey);
    EXPECT_EQ(split.value_name, c.value_name);
    EXPECT_EQ(split.has_subkey, c.has_subkey);
    EXPECT_EQ(split.has_value_name, c.has_value_name);
    const char *query = QdRegistryCheckQueryPath(split), *set = QdRegistryCheckSetPath(split);
    // Null means that the path passes; it is compared as an empty text.
    EXPECT_STREQ(query != nullptr ? query : "", c.query_error != nullptr ? c.query_error : "");
    EXPECT_STREQ(set != nullptr ? set : "", c.set_error != nullptr ? c.set_error : "");
  }
  // This split cuts at the first backslash and leaves the rest whole as the subkey.
  QdRegistryPath rest = QdRegistrySplitRootAndRest(u"HKEY_USERS\\a\\b");
  EXPECT_EQ(rest.root, u"HKEY_USERS");
  EXPECT_EQ(rest.subkey, u"a\\b");
}

TEST(Registry, TypesAndMultiStrings) {
  QdAutoRef<QdStringRef> name;
  ASSERT_TRUE(QdStringCreateWithCString("DWordBigEndian", &name));
  EXPECT_EQ(QdRegistryTypeFromName(name.get()), 5u);
  ASSERT_TRUE(QdStringCreateWithCString("nonsense", &name));
  // An unknown or null name falls back to 1, the string type, instead of failing.
  EXPECT_EQ(QdRegistryTypeFromName(name.get()), 1u);
  EXPECT_EQ(QdRegistryTypeFromName(nullptr), 1u);
  EXPECT_STREQ(QdRegistryTypeToName(1), "string");
  EXPECT_STREQ(QdRegistryTypeToName(4), "dword");
  EXPECT_STREQ(QdRegistryTypeToName(11), "qword");
  EXPECT_STREQ(QdRegistryTypeToName(99), "");
  // The explicit length of 5 keeps the embedded nulls, where the literal alone would end at the
  // first. One of the two closing nulls is dropped; text without one stays unchanged.
  EXPECT_EQ(QdRegistryShapeMultiString(std::u16string(u"a\0b\0\0", 5)),
            std::u16string(u"a\0b\0", 4));
  EXPECT_EQ(QdRegistryShapeMultiString(u"a"), u"a");
}

TEST(Registry, OperationsAnswerNotSupported) {
  QdAutoRef<QdStringRef> key, error;
  ASSERT_TRUE(QdStringCreateWithCString("HKEY_CURRENT_USER\\Software\\x", &key));
  QdAutoRef<QdValueRef> value;
  QdAutoRef<QdStringRef> type;
  // The call returns true even though nothing was read, so a caller has to look at the error text.
  ASSERT_TRUE(QdOsQueryRegistry(key.get(), &value, &type, &error));
  EXPECT_EQ(QdOsNativePathOf(error.get()), "not supported");
  QdAutoRef<QdStringRef> delete_error;
  ASSERT_TRUE(QdOsDeleteRegistry(key.get(), &delete_error));
  EXPECT_EQ(QdOsNativePathOf(delete_error.get()), "not supported");
}

TEST(ResolvConf, NameServersInOrder) {
  // Leading blanks, a tab as separator and a trailing comment are all accepted, and the last line
  // counts without a newline. A keyword without an address, a longer word that starts with it, and
  // a line starting with a semicolon give nothing.
  const std::string text =
      "# comment\nsearch example.org\nnameserver 10.0.0.1\n  nameserver\t10.0.0.2 # second\n"
      "nameserver\nnameserverx 1.1.1.1\n;nameserver 9.9.9.9\nnameserver ::1";
  std::vector<std::string> servers = QdResolvConfParse(text);
  EXPECT_EQ(servers, (std::vector<std::string>{"10.0.0.1", "10.0.0.2", "::1"}));
  EXPECT_TRUE(QdResolvConfParse("").empty());
  QdAutoRef<QdListRef> list;
  EXPECT_TRUE(QdOsListDnsServers(&list));
}

}  // namespace
