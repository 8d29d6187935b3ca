/*
 * Maps exceptions escaping a tool's body onto exit statuses and one stderr line.
 */
#include "tools/common/ToolMain.h"

#include <iostream>
#include <new>

#include "tools/common/ToolError.h"

int RunTool(const char* tool, const std::function<int()>& body) {
  // Exceptions of any other type propagate out of RunTool uncaught.
  try {
    return body();
  } catch (const BadInput& e) {
    std::cerr << tool << ": " << e.what() << "\n";
    return 2;
  } catch (const RenderFailure& e) {
    std::cerr << tool << ": " << e.what() << "\n";
    return 1;
  } catch (const std::bad_alloc&) {
    std::cerr << tool << ": out of memory\n";
    return 1;
  }
}
