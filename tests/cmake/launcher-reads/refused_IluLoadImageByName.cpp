// names: iluLoadImage\n
#include <IL/ilu.h>
#include <string>
namespace tq {
// True when DevIL's utility library loads the image at the path.
bool devilUtilityReads(const std::string& path) { return iluLoadImage(path.c_str()) == IL_TRUE; }
}
