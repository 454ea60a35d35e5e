// A call up a layer that no include brings: the function is declared here
// by hand and defined in the upper folder.
namespace tqcase {

int upperCount();

int lowerTimesUpper() { return 2 * upperCount(); }

} // namespace tqcase
