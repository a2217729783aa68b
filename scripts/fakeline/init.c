// Makes the shared file of an emulated line: init SHM [nowait] [nocounts]
#include "fakeline.h"
#include <fcntl.h>
#include <string.h>
#include <unistd.h>
int main(int argc, char** argv)
{
    struct fakeline l;
    memset(&l, 0, sizeof l);
    for (int i = 2; i < argc; ++i) {
        if (!strcmp(argv[i], "nowait"))
            l.no_wait = 1;
        if (!strcmp(argv[i], "nocounts"))
            l.no_counts = 1;
    }
    int fd = open(argv[1], O_RDWR | O_CREAT | O_TRUNC, 0600);
    return write(fd, &l, sizeof l) == sizeof l ? 0 : 1;
}
