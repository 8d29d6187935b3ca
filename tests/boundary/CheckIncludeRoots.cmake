# Compiles (syntax only) every source of the named folders with an include
# root that holds only the folders given, linked into a scratch tree: a
# source that reaches any other part of the tree fails to compile.
#   cmake -DCOMPILER=<c++> -DSOURCE_DIR=<root> -DSCRATCH=<dir>
#         -DFOLDERS=<a;b> -DROOTS=<a;b;c> [-DDEFINES=<X;Y>] -P CheckIncludeRoots.cmake
file(REMOVE_RECURSE ${SCRATCH})
foreach(folder ${ROOTS})
  get_filename_component(parent ${SCRATCH}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${SOURCE_DIR}/${folder} ${SCRATCH}/${folder} SYMBOLIC)
endforeach()
set(defines "")
foreach(d ${DEFINES})
  list(APPEND defines -D${d})
endforeach()
set(count 0)
foreach(folder ${FOLDERS})
  # This platform's sources: the folder itself, not its win/ subfolder.
  file(GLOB sources ${SOURCE_DIR}/${folder}/*.cpp)
  foreach(source ${sources})
    execute_process(
      COMMAND ${COMPILER} -std=c++17 -fsyntax-only -Wall -Wextra ${defines}
              -I${SCRATCH} ${source}
      RESULT_VARIABLE result ERROR_VARIABLE errors)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "${source} needs more than ${ROOTS}:\n${errors}")
    endif()
    math(EXPR count "${count} + 1")
  endforeach()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "no sources found in ${FOLDERS}")
endif()
message(STATUS "${count} sources of ${FOLDERS} compile with only ${ROOTS}")
