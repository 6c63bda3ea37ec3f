# Installs the build in BUILD_DIR under PREFIX as a server administrator does, then runs what was
# installed there: kythost, against the installed method library and stand-in, and cgi-signin.exe
# under two of its names. Fails when an installed library or program searches a folder that is not
# relative to itself, loads a library from outside the prefix that the prefix holds, or, with
# CHECK_NAMES true, names a folder of the tree (the sanitizers' reports name their sources, so
# their build is not checked for that).
foreach(var BUILD_DIR PREFIX SOURCE_DIR CHECK_NAMES)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "check_install.cmake needs -D${var}=...")
  endif()
endforeach()

file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE failed OUTPUT_QUIET)
if(failed)
  message(FATAL_ERROR "cmake --install ${BUILD_DIR} --prefix ${PREFIX} failed")
endif()

set(libraries libkytmethod.so libstandin.so libkyt.so libkytrov.so libarealib.so libvaluelib.so
              libportkit.so libstoremgr.so libtoolkit.so)
set(files bin/kythost bin/cgi-signin.exe bin/cgi-fetch.exe bin/cgi-signout.exe bin/cgi-xfer.exe
          include/kytmethod/records.h include/kytmethod/kytmethod.h)
foreach(lib ${libraries})
  list(APPEND files lib/${lib})
endforeach()
foreach(file ${files})
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "${file} is not installed")
  endif()
endforeach()

# Search paths only relative to the object itself; every library of the prefix loaded from it.
get_filename_component(prefixLib ${PREFIX}/lib REALPATH)
foreach(file bin/kythost bin/cgi-signin.exe ${files})
  if(NOT file MATCHES "^(bin/kythost|bin/cgi-signin.exe|lib/)")
    continue()
  endif()
  set(object ${PREFIX}/${file})
  execute_process(COMMAND readelf -d ${object} OUTPUT_VARIABLE dynamic RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "readelf cannot read ${file}")
  endif()
  string(REGEX MATCHALL "\\((RPATH|RUNPATH)\\)[^\n]*" paths "${dynamic}")
  foreach(path ${paths})
    string(REGEX REPLACE ".*\\[(.*)\\].*" "\\1" entries "${path}")
    string(REPLACE ":" ";" entries "${entries}")
    foreach(entry ${entries})
      if(NOT entry MATCHES "^\\$ORIGIN")
        message(FATAL_ERROR "${file} searches a folder that is not relative to it: ${path}")
      endif()
    endforeach()
  endforeach()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH ldd ${object}
                  OUTPUT_VARIABLE loaded)
  foreach(lib ${libraries})
    if(loaded MATCHES "${lib} => ([^ ]*)")
      get_filename_component(from ${CMAKE_MATCH_1} REALPATH)
      if(NOT from STREQUAL "${prefixLib}/${lib}")
        message(FATAL_ERROR "${file} loads ${lib} from ${from}, not from the prefix")
      endif()
    endif()
  endforeach()
  if(CHECK_NAMES)
    file(STRINGS ${object} named REGEX "${SOURCE_DIR}")
    if(named)
      list(GET named 0 first)
      message(FATAL_ERROR "${file} names a folder of the tree: ${first}")
    endif()
  endif()
endforeach()

# kythost, with nothing that points it at the build.
set(clean ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH --unset=KYT_METHOD_LIBRARY)
execute_process(COMMAND ${clean} ${PREFIX}/bin/kythost --version
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE failed)
if(failed OR NOT out MATCHES "method library 2\\.0\\.0\\.237 \\[1996\\.07\\.15 19:04\\]")
  message(FATAL_ERROR "the installed kythost --version answered ${failed}:\n${out}${err}")
endif()
file(WRITE ${PREFIX}/count.kyt "VQL_MTD_INTEGER_IS_COUNT SET{1, 2, 3}\n")
execute_process(COMMAND ${clean} ${PREFIX}/bin/kythost ${PREFIX}/count.kyt
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE failed)
if(failed OR NOT out STREQUAL "line 1: VQL_MTD_INTEGER_IS_COUNT -> status 0\n  result: 3\n")
  message(FATAL_ERROR "the installed kythost ran a script with ${failed}:\n${out}${err}")
endif()

# cgi-signin.exe as a web server starts it: a transfer needs no gateway server; a login without
# one answers with an error page (and exit code 1), with one with its answer, either way as a CGI
# program does.
file(MAKE_DIRECTORY ${PREFIX}/gateway/TEMP)
file(WRITE ${PREFIX}/gateway.conf "LOCATION=${PREFIX}/gateway/\n")
set(cgi env -i REQUEST_METHOD=GET QUERY_STRING= SERVER_NAME=localhost BRIMORA_CONF=${PREFIX}/gateway.conf)
execute_process(COMMAND ${cgi} ${PREFIX}/bin/cgi-xfer.exe OUTPUT_VARIABLE out RESULT_VARIABLE failed)
if(failed OR NOT out MATCHES "^Content-type: text/html\n\nfilename=${PREFIX}/gateway/TEMP/")
  message(FATAL_ERROR "the installed cgi-xfer.exe answered ${failed}:\n${out}")
endif()
execute_process(COMMAND ${cgi} ${PREFIX}/bin/cgi-signin.exe OUTPUT_VARIABLE out RESULT_VARIABLE failed)
if(NOT failed MATCHES "^[01]$" OR NOT out MATCHES "^Content-type: text/html\n")
  message(FATAL_ERROR "the installed cgi-signin.exe answered ${failed}:\n${out}")
endif()
