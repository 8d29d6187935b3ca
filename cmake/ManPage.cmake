# Writes a tool's manual page from its own --help and --version with Debian's
# help2man; run by the build as
#   cmake -DHELP2MAN=... -DTOOL=... -DNAME=... -DOUT=... -DSOURCE_DIR=... -P ManPage.cmake
# The page is dated at SOURCE_DATE_EPOCH when set, else at the checkout's last
# commit, so that one commit always makes the same bytes. It is written beside
# OUT and renamed into place only when complete.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(epoch $ENV{SOURCE_DATE_EPOCH})
else()
  execute_process(COMMAND git -C ${SOURCE_DIR} log -1 --format=%ct
                  OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE git_result ERROR_QUIET)
  if(NOT git_result EQUAL 0)
    set(epoch "")
  endif()
endif()
set(date_env "")
if(NOT epoch STREQUAL "")
  set(date_env SOURCE_DATE_EPOCH=${epoch})
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env ${date_env} LC_ALL=C.UTF-8
          ${HELP2MAN} --no-info --no-discard-stderr --section=1 --name=${NAME}
          --output=${OUT}.tmp ${TOOL}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE ${OUT}.tmp)
  message(FATAL_ERROR "help2man failed on ${TOOL}")
endif()
file(RENAME ${OUT}.tmp ${OUT})
