// What an upper folder defines: a function, and a class whose vtable is
// emitted here, beside its first virtual function.
namespace tqcase {

int upperCount() { return 3; }

class Window {
public:
    virtual ~Window();
    virtual int panes() const { return 1; }
};

Window::~Window() = default;

} // namespace tqcase
