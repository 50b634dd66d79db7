// Planted for the gate's layout check: a stream opened again on another
// file, which closes the descriptor it had.
#include <cstdio>

void plantedQuiet(const char *path)
{
    std::freopen(path, "w", stderr);
}
