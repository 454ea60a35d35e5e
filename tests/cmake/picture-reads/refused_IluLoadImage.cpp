/*
 * Loads a picture by its path with DevIL's ILU, true on IL_TRUE.
 */
#include <IL/ilu.h>
bool devilUtilityReads(const char* path) { return iluLoadImage(path) == IL_TRUE; }
