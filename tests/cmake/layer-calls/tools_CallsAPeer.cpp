// A call across to a peer, declared by hand.
namespace tqcase {

int colourCount();

int toolColours() { return colourCount() + 1; }

} // namespace tqcase
