# cmake -DMODULE=<path to a Windows module> -DEXPORTS=<a,b,...> -P CheckWindowsModule.cmake
# The one check of a Windows deliverable's tables: an x86-64 image that
# imports only the Windows system DLLs the plug-in's platform services need
# (the toolchain's runtime is linked in) and exports exactly EXPORTS.
# Without a Windows build it prints "SKIP: no Windows build", which the test
# registration (torva_add_windows_module_check) turns into a skipped case.
cmake_minimum_required(VERSION 3.20)
if(NOT EXISTS "${MODULE}")
  message("SKIP: no Windows build: ${MODULE} does not exist")
  return()
endif()
execute_process(COMMAND x86_64-w64-mingw32-objdump -p "${MODULE}"
                OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "objdump failed on ${MODULE}")
endif()
if(NOT dump MATCHES "file format pei-x86-64")
  message(FATAL_ERROR "${MODULE} is not an x86-64 image")
endif()

# Kernel services and the C runtime; the editor's window, GDI, common
# controls and dialogs, shell, registry and the connected-state query.
set(system_dlls kernel32.dll msvcrt.dll user32.dll gdi32.dll comctl32.dll comdlg32.dll
    shell32.dll ole32.dll advapi32.dll wininet.dll)
string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${dump}")
if(NOT imports)
  message(FATAL_ERROR "${MODULE} imports nothing; the dump was not understood")
endif()
foreach(line ${imports})
  string(REGEX REPLACE "DLL Name: " "" dll "${line}")
  string(STRIP "${dll}" dll)
  string(TOLOWER "${dll}" lower)
  if(NOT lower IN_LIST system_dlls)
    message(FATAL_ERROR "${MODULE} imports ${dll}, which is not one of the allowed system DLLs")
  endif()
  message(STATUS "imports ${dll}")
endforeach()

string(REGEX MATCHALL "\n[ \t]*\\[ *[0-9]+\\] [A-Za-z_][A-Za-z0-9_@]*" lines "${dump}")
set(exports "")
foreach(line ${lines})
  string(REGEX REPLACE ".*\\] " "" name "${line}")
  list(APPEND exports ${name})
endforeach()
list(SORT exports)
string(REPLACE "," ";" expected "${EXPORTS}")
list(SORT expected)
if(NOT exports STREQUAL expected)
  message(FATAL_ERROR "${MODULE} exports '${exports}', expected '${expected}'")
endif()
