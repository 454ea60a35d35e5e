/*
 * True when DevIL loads the image at the path into its current image.
 */
#include <IL/il.h>
#include <string>
namespace tq {
bool devilReads(const std::string& path) { return ilLoadImage(path.c_str()) == IL_TRUE; }
}
