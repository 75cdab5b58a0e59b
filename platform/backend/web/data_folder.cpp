/*
 * Asks the page's horndashData object to save; where the page has none, both calls do nothing.
 */
#include "platform/backend/web/data_folder.h"

#include <emscripten.h>

namespace hd {

void SaveDataFolderSoon() {
  EM_ASM({
    if (Module.horndashData) Module.horndashData.saveSoon();
  });
}

void SaveDataFolderNow() {
  EM_ASM({
    if (Module.horndashData) Module.horndashData.saveNow();
  });
}

}  // namespace hd
