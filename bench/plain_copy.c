/* The baseline of the benchmarks: appends each input to the output through
 * user space, 1 MiB read then 1 MiB written, as a program that must look at
 * every byte at least has to. Usage: plain_copy OUTPUT INPUT... */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

int main(int argc, char** argv) {
    static char buffer[1 << 20];
    if (argc < 3) {
        fprintf(stderr, "usage: %s OUTPUT INPUT...\n", argv[0]);
        return 2;
    }
    int out = open(argv[1], O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (out < 0) {
        perror(argv[1]);
        return 1;
    }
    for (int i = 2; i < argc; ++i) {
        int in = open(argv[i], O_RDONLY);
        if (in < 0) {
            perror(argv[i]);
            return 1;
        }
        ssize_t got;
        while ((got = read(in, buffer, sizeof buffer)) > 0) {
            for (ssize_t put = 0; put < got;) {
                ssize_t n = write(out, buffer + put, (size_t)(got - put));
                if (n < 0) {
                    perror(argv[1]);
                    return 1;
                }
                put += n;
            }
        }
        if (got < 0) {
            perror(argv[i]);
            return 1;
        }
        close(in);
    }
    return close(out) == 0 ? 0 : 1;
}
