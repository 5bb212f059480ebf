#include <cstdio>

// The engine shell (start-up, main loop, window) is not built yet; the
// executable exists so that the build and packaging paths are exercised.
int main(int argc, char** argv)
{
    (void)argc;
    (void)argv;
    std::fputs("Velmora: the engine shell is not built yet.\n", stderr);
    return 0;
}
