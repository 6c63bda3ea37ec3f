// kythost: the command-line face of the host.
//   kythost --version      what the host reads from the library at load
//   kythost --catalogue    one line per entry point: identifier, self-name, and "pending"
//                          for one whose behaviour is not built yet
#include "host.h"

#include <cstdio>
#include <cstring>
#include <exception>

namespace {

int version(kythost::Host &host) {
  auto get = reinterpret_cast<int (*)(MethodContext *, void *)>(
      host.library().symbol("vql_RovfGetMethodVersion"));
  MethodVersionRecord record{};
  if (!get || get(standin::context(), &record) != 0) {
    std::fprintf(stderr, "kythost: the library gives no version record\n");
    return 1;
  }
  std::printf("oversion %d\nmnum %d\n", host.library().oversion(), host.library().mnum());
  std::printf("method library %d.%d.%d.%d %s\n", record.major, record.minor,
              static_cast<int>(record.zero), static_cast<int>(record.build), record.stamp);
  return 0;
}

int listCatalogue() {
  for (const auto &row : kythost::catalogue()) {
    char id[8] = "----";
    if (row.id) std::snprintf(id, sizeof id, "%04X", row.id);
    std::printf("%s %s%s\n", id, row.selfName.empty() ? "(no name)" : row.selfName.c_str(),
                row.handler == "PENDING" ? " pending" : "");
  }
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  try {
    if (argc == 2 && std::strcmp(argv[1], "--catalogue") == 0) return listCatalogue();
    kythost::Host host;
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) return version(host);
    std::fprintf(stderr, "usage: kythost --version | --catalogue\n");
    return 2;
  } catch (const std::exception &e) {
    std::fprintf(stderr, "kythost: %s\n", e.what());
    return 1;
  }
}
