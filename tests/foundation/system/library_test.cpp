// Library values: loading by path and by address, symbol look-up, paths and value identity.
#include <dlfcn.h>
#include <errno.h>
#include <unistd.h>

#include <string>

#include "foundation/system/library.h"
#include "tests/foundation/system/system_fixture.h"

namespace {

using LibraryTest = SystemTest;

// The C library's file, as the loader knows it.
std::string LibcPath() {
  Dl_info info;
  // dladdr returns zero on failure, unlike most C library calls. The address of getpid serves as a
  // point known to lie inside the C library.
  EXPECT_NE(dladdr(reinterpret_cast<void *>(&getpid), &info), 0);
  return info.dli_fname;
}

TEST_F(LibraryTest, SameLibraryTwiceIsEqualAndHashesAlike) {
  Owned<QdStringRef> path(MakeString(LibcPath()));
  Owned<QdSLibraryRef> first, second;
  ASSERT_TRUE(QdSLibraryCreateWithPath(path, first.out()));
  ASSERT_TRUE(QdSLibraryCreateWithPath(path, second.out()));
  EXPECT_EQ(QdValueGetTypeInfo(first), kQdSLibraryTypeInfo);
  EXPECT_TRUE(QdValueIsEqualTo(first, second));
  // Equal values must have equal hashes, or a hashed collection would miss a library loaded a
  // second time.
  EXPECT_EQ(QdValueHash(first), QdValueHash(second));
  Owned<QdStringRef> description;
  EXPECT_FALSE(QdValueCopyDescription(first, description.out()));
}

TEST_F(LibraryTest, SymbolLookup) {
  Owned<QdStringRef> path(MakeString(LibcPath()));
  Owned<QdSLibraryRef> libc;
  ASSERT_TRUE(QdSLibraryCreateWithPath(path, libc.out()));
  Owned<QdStringRef> getpid_name(MakeString("getpid"));
  // RTLD_DEFAULT searches the libraries in the order the program itself uses, so both look-ups
  // should reach the same function.
  EXPECT_EQ(QdSLibraryLookupSymbol(libc, getpid_name), dlsym(RTLD_DEFAULT, "getpid"));
  // The length 8 covers "getpid", a zero byte and "x". A look-up that stopped at the zero byte
  // would find getpid, but the whole name must count, so the result is null.
  for (const std::string &missing :
       {std::string("no_such_symbol_here"), std::string("getpid\0x", 8), std::string()}) {
    Owned<QdStringRef> name(MakeString(missing));
    EXPECT_EQ(QdSLibraryLookupSymbol(libc, name), nullptr);
  }
  // A symbol that is not found is an ordinary answer, given by the null result alone.
  EXPECT_FALSE(QdErrorIsPending());
}

TEST_F(LibraryTest, MissingLibraryFailsWithoutPendingError) {
  Owned<QdStringRef> path(MakeString("/nonexistent/libnothing.so"));
  Owned<QdSLibraryRef> library;
  EXPECT_FALSE(QdSLibraryCreateWithPath(path, library.out()));
  EXPECT_EQ(library.get(), nullptr);
  // A well-formed path that leads to no library is reported by false alone, whereas a malformed
  // path also raises an error, as the next test checks.
  EXPECT_FALSE(QdErrorIsPending());
}

TEST_F(LibraryTest, InvalidPathThrowsTheFileNameError) {
  Owned<QdStringRef> path(MakeString(""));
  Owned<QdSLibraryRef> library;
  EXPECT_FALSE(QdSLibraryCreateWithPath(path, library.out()));
  EXPECT_EQ(PendingErrorType(), "zortavel.lang.InvalidFilenameError");
}

// Never called: only its address matters, as a point inside the test program itself.
int LocalFunction() {
  return 42;
}

TEST_F(LibraryTest, ByAddressFindsTheContainingModuleAndItsPath) {
  Owned<QdSLibraryRef> program;
  ASSERT_TRUE(QdSLibraryCreateWithAddress(reinterpret_cast<void *>(&LocalFunction), program.out()));
  Owned<QdStringRef> program_path;
  ASSERT_TRUE(QdSLibraryCopyPath(program, program_path.out()));
  char exe[4096];
  ssize_t length = readlink("/proc/self/exe", exe, sizeof exe);
  ASSERT_GT(length, 0);
  // readlink does not add a terminating zero, so the string is built from the returned length.
  EXPECT_EQ(ToStd(program_path), std::string(exe, static_cast<size_t>(length)));

  Owned<QdSLibraryRef> libc;
  ASSERT_TRUE(QdSLibraryCreateWithAddress(reinterpret_cast<void *>(&getpid), libc.out()));
  Owned<QdStringRef> libc_path;
  ASSERT_TRUE(QdSLibraryCopyNativePath(libc, libc_path.out()));
  EXPECT_EQ(ToStd(libc_path), LibcPath());
  Owned<QdStringRef> by_path_name(MakeString(LibcPath()));
  Owned<QdSLibraryRef> by_path;
  ASSERT_TRUE(QdSLibraryCreateWithPath(by_path_name, by_path.out()));
  // A library found by address equals the same one loaded by path, so the way it was obtained does
  // not affect its identity.
  EXPECT_TRUE(QdValueIsEqualTo(libc, by_path));
  EXPECT_FALSE(QdValueIsEqualTo(libc, program));
}

TEST_F(LibraryTest, ByAddressOutsideAnyModuleFails) {
  // A local variable lies on the stack, which belongs to no loaded module.
  int on_stack = 0;
  Owned<QdSLibraryRef> library;
  EXPECT_FALSE(QdSLibraryCreateWithAddress(&on_stack, library.out()));
  EXPECT_FALSE(QdErrorIsPending());
}

}  // namespace
