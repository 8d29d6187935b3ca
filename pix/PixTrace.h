#pragma once
// pix's own diagnostic trace points, with the same name, form and switch
// (TORVA_TRACE) as the framework's, so that pix needs no header of another
// library. Shipped builds compile them to nothing. A translation unit that
// sees both headers gets the identical definition twice, which C++ allows.
#ifdef TORVA_TRACE
#include <cstdio>
#define TORVA_TRACE_OP(op, ...) (std::fprintf(stderr, "%s " , op), std::fprintf(stderr, __VA_ARGS__), std::fputc('\n', stderr))
#else
#define TORVA_TRACE_OP(op, ...) ((void)0)
#endif
