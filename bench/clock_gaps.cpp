// Reads the wall clock and its own thread's processor clock in a loop that
// does nothing else, and reports the largest jumps of each between two
// reads. On a virtual machine that does not report stolen time, a jump of the
// thread's processor clock is time the virtual processor was not running:
// run it beside a benchmark to see how much of a "processor time within a
// gap" figure such jumps can make up.
//   bench_clock_gaps [seconds]   (default 60)
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

double ms(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60;
    const double end = ms(CLOCK_MONOTONIC) + seconds * 1000;
    double lastWall = ms(CLOCK_MONOTONIC);
    double lastCpu = ms(CLOCK_THREAD_CPUTIME_ID);
    double maxWall = 0;
    double maxCpu = 0;
    long over5 = 0;
    long over20 = 0;
    for (;;) {
        const double wall = ms(CLOCK_MONOTONIC);
        const double cpu = ms(CLOCK_THREAD_CPUTIME_ID);
        const double cpuGap = cpu - lastCpu;
        if (wall - lastWall > maxWall)
            maxWall = wall - lastWall;
        if (cpuGap > maxCpu)
            maxCpu = cpuGap;
        over5 += cpuGap > 5;
        over20 += cpuGap > 20;
        lastWall = wall;
        lastCpu = cpu;
        if (wall > end)
            break;
    }
    std::printf("%.0f s: largest wall gap %.1f ms, largest processor-clock jump %.1f ms; jumps over 5 ms: %ld, "
                "over 20 ms: %ld\n",
                seconds, maxWall, maxCpu, over5, over20);
    return 0;
}
