// make_bindery N FILE: writes a benchmark bindery with N listable stations.
#include <cstdio>
#include <cstdlib>

#include "bindery_gen.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_bindery N FILE\n");
        return 2;
    }
    const int n = std::atoi(argv[1]);
    if (n < 0 || !txrbench::WriteBindery(argv[2], n)) {
        std::fprintf(stderr, "make_bindery: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
