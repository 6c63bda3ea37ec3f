// The library as the server loads it: its data words, its exports, nothing run at load.
#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <cstdio>
#include <cstring>
#include <set>

#include "checked.h"

namespace {

using kyttest::host;

// The two version words take four bytes each and the function table follows at offset 8 without a
// gap, so adding or widening a word would move the table.
TEST(Library, DataWordsLieInOrderWithTheirValues) {
  auto &lib = host().library();
  EXPECT_EQ(lib.oversion(), 1010);
  EXPECT_EQ(lib.mnum(), 2249);
  auto *base = static_cast<const char *>(lib.oversionAddress());
  EXPECT_EQ(static_cast<const char *>(lib.mnumAddress()), base + 4);
  EXPECT_EQ(reinterpret_cast<const char *>(lib.advc()), base + 8);
}

// Entry i belongs to the identifier i + 1 in four upper-case hex digits: index 0 is vql0001 and
// index 2248 is vql08C9.
TEST(Library, EveryIdentifierIsItsOwnFunctionInAdvc) {
  auto &lib = host().library();
  std::set<const void *> seen;
  for (int i = 0; i < 2249; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "vql%04X", i + 1);
    void *byName = lib.symbol(name);
    ASSERT_NE(byName, nullptr) << name;
    EXPECT_EQ(reinterpret_cast<void *>(lib.advc()[i]), byName) << name;
    seen.insert(byName);
  }
  // Catches functions with equal bodies that were folded into one address, which the comparison by
  // name alone would let pass.
  EXPECT_EQ(seen.size(), 2249u) << "two identifiers share one address";
}

TEST(Library, NamedOnlyEntryPointsResolveAndAreNotInAdvc) {
  auto &lib = host().library();
  std::set<const void *> inAdvc(reinterpret_cast<const void *const *>(lib.advc()),
                                reinterpret_cast<const void *const *>(lib.advc()) + 2249);
  std::set<const void *> named;
  for (const auto &row : kythost::catalogue()) {
    // Rows with an id are reached through the table; those without one have nothing but their
    // name.
    if (row.id) continue;
    void *p = lib.symbol(row.selfName.c_str());
    ASSERT_NE(p, nullptr) << row.selfName;
    EXPECT_FALSE(inAdvc.count(p)) << row.selfName;
    named.insert(p);
  }
  EXPECT_EQ(named.size(), 158u);
}

// Reads the dynamic section of the loaded library.
std::vector<ElfW(Dyn)> dynamicOf(void *handle) {
  link_map *map = nullptr;
  dlinfo(handle, RTLD_DI_LINKMAP, &map);
  std::vector<ElfW(Dyn)> out;
  // The section carries no count; its DT_NULL entry ends it.
  for (ElfW(Dyn) *d = map->l_ld; d->d_tag != DT_NULL; ++d) out.push_back(*d);
  return out;
}

TEST(Library, RunsNothingAtLoad) {
  if (KYT_SANITIZED) GTEST_SKIP() << "the sanitizers add constructors of their own";
  for (const auto &d : dynamicOf(host().library().handle())) {
    EXPECT_NE(d.d_tag, DT_INIT);
    EXPECT_NE(d.d_tag, DT_PREINIT_ARRAY);
    // An initializer array may be present as long as its size is zero bytes.
    if (d.d_tag == DT_INIT_ARRAYSZ) {
      EXPECT_EQ(d.d_un.d_val, 0u);
    }
  }
}

TEST(Library, ExportsExactlyItsOwnNames) {
  const std::string path = kythost::Library::defaultPath();
  FILE *nm = popen(("nm -D --defined-only " + path).c_str(), "r");
  ASSERT_NE(nm, nullptr);
  char line[512];
  int entries = 0;
  std::vector<std::string> strays;
  while (std::fgets(line, sizeof line, nm)) {
    std::string name = line;
    // nm prints the name last on its line, so it starts after the last space; pop_back then drops
    // the newline.
    name = name.substr(name.rfind(' ') + 1);
    name.pop_back();
    bool numbered = name.size() == 7 && name.rfind("vql", 0) == 0 &&
                    name.find_first_not_of("0123456789ABCDEF", 3) == std::string::npos;
    bool named = name.rfind("VQL_MTD_", 0) == 0;
    if (numbered || named) {
      ++entries;
      // Numbered names are checked by their form and the total below, while a VQL_MTD_ name must
      // also be in the catalogue.
      if (named && !kythost::findRow(name)) strays.push_back(name);
      continue;
    }
    static const std::set<std::string> data = {"oversion", "mnum", "advc"};
    bool shared = name.rfind("vql_RovINf", 0) == 0 || name.rfind("vql_Rovf", 0) == 0 ||
                  name == "vql_StringEndCheck" || name.rfind("print", 0) == 0 ||
                  name == "freeNAMELIST" || name.rfind("vql_getPropDefault", 0) == 0 ||
                  name == "vql_propSet" || name == "vql_propSetTrgr" ||
                  name == "RovINfGetDefaultAsStringAssignArea";
    if (!data.count(name) && !shared) strays.push_back(name);
  }
  pclose(nm);
  EXPECT_EQ(entries, 2249 + 158);
  // GoogleTest evaluates the streamed message on failure alone, so front() is not called on an
  // empty list.
  EXPECT_TRUE(strays.empty()) << strays.front();
}

// The buffer is four bytes longer than the record, and the 0xAB fill shows a write beyond byte 43.
TEST(Library, VersionRecordIsItsFortyFourBytes) {
  auto get = reinterpret_cast<int (*)(MethodContext *, void *)>(
      host().library().symbol("vql_RovfGetMethodVersion"));
  ASSERT_NE(get, nullptr);
  unsigned char buf[48];
  std::memset(buf, 0xAB, sizeof buf);
  EXPECT_EQ(get(standin::context(), buf), 0);
  EXPECT_EQ(buf[44], 0xAB) << "wrote past the record";
  const unsigned char head[12] = {2, 0, 0, 0, 0, 0, 0, 0, 237, 0, 0, 0};
  EXPECT_EQ(std::memcmp(buf, head, 12), 0);
  EXPECT_STREQ(reinterpret_cast<char *>(buf + 12), "[1996.07.15 19:04]");
  // The stamp has 18 characters from byte 12 on, so bytes 30 to 43 must be zero; the first of them
  // also ends the string.
  for (int i = 12 + 18; i < 44; ++i) EXPECT_EQ(buf[i], 0) << i;
  MethodVersionRecord r;
  std::memcpy(&r, buf, sizeof r);
  char text[64];
  std::snprintf(text, sizeof text, "%d.%d.%d.%d %s", r.major, r.minor, static_cast<int>(r.zero),
                static_cast<int>(r.build), r.stamp);
  EXPECT_STREQ(text, "2.0.0.237 [1996.07.15 19:04]");
}

}  // namespace
