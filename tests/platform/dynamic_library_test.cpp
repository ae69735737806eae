/*
 * Checks that a shared library at ZV_TEST_LIBRARY_PATH loads by full path and exposes its exported
 * function by name. Its symbols stay out of the process's global lookup. A failed load puts the
 * path in its error text.
 */
#include "platform/dynamic_library.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace zv::platform {
namespace {

using AnswerFunction = int (*)();

TEST(DynamicLibrary, LoadsByFullPathAndFindsItsExport) {
  std::string error;
  void* library = LoadDynamicLibrary(ZV_TEST_LIBRARY_PATH, &error);
  ASSERT_NE(library, nullptr) << error;
  auto answer = reinterpret_cast<AnswerFunction>(FindLibrarySymbol(library, "ZvTestLibraryAnswer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  EXPECT_EQ(FindLibrarySymbol(library, "NoSuchExport"), nullptr);
  UnloadDynamicLibrary(library);
}

TEST(DynamicLibrary, KeepsTheLibrarySymbolsOutOfTheGlobalScope) {
  // The error string argument can be left out.
  void* library = LoadDynamicLibrary(ZV_TEST_LIBRARY_PATH);
  ASSERT_NE(library, nullptr);
  // RTLD_DEFAULT searches the global symbol scope, so a null result shows the export is reachable
  // only through the handle.
  EXPECT_EQ(dlsym(RTLD_DEFAULT, "ZvTestLibraryAnswer"), nullptr);
  UnloadDynamicLibrary(library);
}

TEST(DynamicLibrary, ReportsWhyALibraryCannotBeLoaded) {
  std::string error;
  EXPECT_EQ(LoadDynamicLibrary("/nonexistent/decoder.so", &error), nullptr);
  EXPECT_NE(error.find("/nonexistent/decoder.so"), std::string::npos) << error;
  // A null handle gives a null symbol rather than a lookup.
  EXPECT_EQ(FindLibrarySymbol(nullptr, "ZvTestLibraryAnswer"), nullptr);
}

}  // namespace
}  // namespace zv::platform
