// Threads of a Qt thread pool started once and kept. A thread a pool fails
// to start (a limit on the user's processes) takes with it the work it was
// handed, which then never runs, and the pool counts it busy for good; Qt
// paints and converts large pictures on its global pool and waits for that
// work without a limit (and for every thread of the pool as it ends), so
// painting, and the program's end, would wait for ever. Started here,
// before anything waits on them, and kept for the program's run (they never
// expire, so the pool never starts one again), the threads a pool could not
// have only leave it smaller.
#pragma once

class QThreadPool;

namespace tq::platform {

// Starts the threads `pool` may have now and keeps them; the number it has
// (those that came as far as their first work). The system is asked how
// many it lets start by starting them (threads that hold their place until
// counted, then end): a pool takes half of that (at least `least`), and
// its most is set to that. The pool must not have started a thread before.
int keepPoolThreads(QThreadPool& pool, int least = 0);

// The same for Qt's global pool, which its painting uses, once, as the
// program starts (program/ProgramStart.h). False when it could not have
// one, or lost one it counted on (another process took its place): the pool
// would keep the program from ending then, and the program must leave at
// once, before it paints.
bool keepPaintingThreads();

} // namespace tq::platform
