/*
 * Names a new document by checking it once against the Tags of the loaded document windows; the
 * duplicate counter is one count shared by every name.
 */
#include "documentwindow/DocumentNames.h"

#include "program/ProgramContext.h"
#include "documentwindow/fImage.h"

namespace tq::Module3 {

std::string UniqueDocName(const std::string& name)
{
    std::string result = name;
    for (const fImage* doc : fImage::loadedDocuments()) {
        if (doc->Tag == name) {
            ++DupNameCount();
            result = name + "[" + std::to_string(DupNameCount()) + "]";
            break;
        }
    }
    ++DocumentCount();
    return result;
}

} // namespace tq::Module3
