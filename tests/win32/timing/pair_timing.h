// Timing of a call against another under Wine on a machine that others use
// too: the two are timed one right after the other (in turns which goes
// first), many times, and compared by the median of the pairs' ratios. A
// ratio of two best-of-rounds figures compares two different moments, and
// the cost of a kernel call under Wine shifts by a factor of three from one
// moment to the next on a busy machine.
#pragma once

#include <windows.h>

#include <algorithm>
#include <vector>

inline double secondsNow() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

inline double median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// Microseconds, the medians of each call, and the median of routed ÷ plain.
struct PairTiming {
    double plain, routed, ratio;
};

template <class Plain, class Routed>
PairTiming timePairs(int pairs, Plain plainCall, Routed routedCall) {
    std::vector<double> plainTimes, routedTimes, ratios;
    for (int i = 0; i < pairs; ++i) {
        double taken[2];
        for (int step = 0; step < 2; ++step) {
            const int which = (i + step) % 2;
            const double start = secondsNow();
            if (which) routedCall();
            else plainCall();
            taken[which] = (secondsNow() - start) * 1e6;
        }
        plainTimes.push_back(taken[0]);
        routedTimes.push_back(taken[1]);
        ratios.push_back(taken[1] / taken[0]);
    }
    return {median(plainTimes), median(routedTimes), median(ratios)};
}

// Waits (up to a minute) until 20 routed calls in a row each take less than
// three times the fastest of 200 plain ones: until the index has read every
// directory, a name that none holds is asked of each on disk.
template <class Plain, class Routed>
void waitUntilRoutedIsFast(Plain plainCall, Routed routedCall) {
    double plainBest = 1e30;
    for (int i = 0; i < 200; ++i) {
        const double start = secondsNow();
        plainCall();
        plainBest = std::min(plainBest, secondsNow() - start);
    }
    const double waitStart = secondsNow();
    for (int fast = 0; fast < 20 && secondsNow() - waitStart < 60;) {
        const double start = secondsNow();
        routedCall();
        fast = secondsNow() - start < 3 * plainBest ? fast + 1 : 0;
    }
}
