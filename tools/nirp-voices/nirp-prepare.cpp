// nirp-prepare VOICES DIR: what the launcher runs before every start of the clock. When DIR's stamp shows that
// nothing `VOICES setup DIR` looked at has changed since it last found DIR complete, it ends at once; otherwise it
// becomes `VOICES setup DIR`, which checks and prepares everything and leaves a new stamp. Linked with nothing but
// the C and C++ libraries, so that the usual start costs a small process and a few hundred stat() calls instead of
// nirp-voices' start, its sound library and its check of every clip.
#include "SetupStamp.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc != 3 || argv[1][0] == '\0' || argv[2][0] == '\0') {
        std::fputs("usage: nirp-prepare VOICES DIR\n", stderr);
        return 2;
    }
    if (voices::setupStampHolds(argv[2], argv[1]))
        return 0;
    char setup[] = "setup";
    char *const args[] = {argv[1], setup, argv[2], nullptr};
    ::execv(argv[1], args);
    std::fprintf(stderr, "nirp-prepare: cannot start %s: %s\n", argv[1], std::strerror(errno));
    return 127;
}
