#pragma once
// A count given on a bench's command line (runs, rounds, photos).
#include <algorithm>
#include <cstdlib>

// The whole number at argv[index], at least `least`; `fallback` when it was
// not given.
inline int countArgument(int argc, char** argv, int index, int fallback, int least = 1)
{
    return argc > index ? std::max(least, std::atoi(argv[index])) : fallback;
}
