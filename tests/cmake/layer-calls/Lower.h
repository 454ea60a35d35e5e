// What a lower folder offers the folders above it: an inline function with
// a static of its own and a template, which every object that calls them
// defines (weakly) itself, and a class whose vtable is defined (weakly)
// beside its first virtual function, in the lower folder alone. Kept out of
// line, so that the objects hold them at any optimisation.
#pragma once

namespace tqcase {

[[gnu::noinline]] inline int lowerCounter()
{
    static int count = 0;
    return ++count;
}

template <class T>
[[gnu::noinline]] T twiceOf(T value)
{
    return value + value;
}

int lowerCount();

class Shape {
public:
    virtual ~Shape();
    virtual int corners() const;
};

} // namespace tqcase
