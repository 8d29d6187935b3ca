# cmake -DMODULE=<path to a Windows module> -DEXPORTS=<a,b,...> -P CheckWindowsModule.cmake
# The one check of a Windows deliverable's tables: an x86-64 image that
# imports only the Windows system DLLs the plug-in's platform services need
# (the toolchain's runtime is linked in), no math function from any of them
# (the signal path's math is our own, so that every system renders the same
# bits), and exports exactly EXPORTS.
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

# Imported functions: "<hint table entry> <hint> <name>" below each DLL Name.
# The C math library by name (with its float and long double forms) and the
# C runtime's own math entries (_CIsin, _finite, _hypot, ...).
set(math_names "sin|cos|tan|asin|acos|atan|atan2|sinh|cosh|tanh|asinh|acosh|atanh|exp|exp2|exp10|expm1|log|log10|log2|log1p|logb|ilogb|pow|pow10|sqrt|cbrt|hypot|fmod|remainder|remquo|floor|ceil|round|lround|llround|trunc|rint|lrint|llrint|nearbyint|ldexp|frexp|modf|scalbn|scalbln|fabs|copysign|nextafter|nexttoward|fdim|fmax|fmin|fma|erf|erfc|tgamma|lgamma|j0|j1|jn|y0|y1|yn|finite|isnan|fpclass|chgsign|scalb|cabs|sincos")
string(REGEX MATCHALL "\n\t[0-9a-fA-F]+[ \t]+[0-9]+[ \t]+[A-Za-z_][A-Za-z0-9_@]*" import_lines "${dump}")
if(NOT import_lines)
  message(FATAL_ERROR "${MODULE}: no imported function found; the dump was not understood")
endif()
set(math_imports "")
foreach(line ${import_lines})
  string(REGEX REPLACE ".*[ \t]" "" name "${line}")
  if(name MATCHES "^_?(${math_names})[fl]?$" OR name MATCHES "^_CI[a-z0-9]+$")
    list(APPEND math_imports ${name})
  endif()
endforeach()
if(math_imports)
  message(FATAL_ERROR "${MODULE} imports math from a system DLL: ${math_imports}")
endif()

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
