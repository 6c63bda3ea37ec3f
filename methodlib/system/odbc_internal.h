// What the ODBC sources share: who reports, and the routines the catalogue's ODBC rows run.
#pragma once

#include "entry.h"

namespace kyt::odbc {

// A routine reports under its name at sites of its class's file.
struct Reporter {
  const char *name;
  int file;
};

using Routine = int (*)(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);

// odbc_aggregates.cpp
int count(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
int maximum(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
int minimum(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
int sum(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
int average(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
// odbc_bytes.cpp
int convertToBytes(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
// odbc_info.cpp
int getInformations(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);

}  // namespace kyt::odbc
