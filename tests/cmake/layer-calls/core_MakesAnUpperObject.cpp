// An upper class written out again here and made: the only symbol it
// reaches is the class's vtable, which the upper folder alone defines
// (weakly, beside the class's first virtual function).
namespace tqcase {

class Window {
public:
    virtual ~Window();
    virtual int panes() const { return 1; }
};

Window* newWindow() { return new Window; }

} // namespace tqcase
