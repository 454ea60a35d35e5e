// A template's instance that several folders define (a lower one it may
// use and a peer it may not), called from an object that only declares it.
namespace tqcase {

template <class T>
T twiceOf(T value);

int toolsTwice() { return twiceOf(5); }

} // namespace tqcase
