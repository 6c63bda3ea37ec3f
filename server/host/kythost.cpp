// kythost: the command-line face of the host.
//   kythost --version      what the host reads from the library at load
//   kythost --catalogue    one line per entry point: identifier, self-name, and "pending"
//                          for one whose behaviour is not built yet
//   kythost SCRIPT | -     runs a script of method calls (script.h) against the stand-in
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>

#include "host.h"
#include "script.h"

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
    if (argc == 2 && argv[1][0] != '-') {
      std::ifstream in(argv[1]);
      if (!in) {
        std::fprintf(stderr, "kythost: cannot read %s\n", argv[1]);
        return 2;
      }
      return kythost::Script(host).run(in, std::cout, std::cerr) ? 1 : 0;
    }
    if (argc == 1 || (argc == 2 && std::strcmp(argv[1], "-") == 0))
      return kythost::Script(host).run(std::cin, std::cout, std::cerr) ? 1 : 0;
    std::fprintf(stderr, "usage: kythost --version | --catalogue | SCRIPT | -\n");
    return 2;
  } catch (const std::exception &e) {
    std::fprintf(stderr, "kythost: %s\n", e.what());
    return 1;
  }
}
