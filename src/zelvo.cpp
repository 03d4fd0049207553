/*
 * Passes the process's arguments to zelvo::main and returns its exit code.
 */
#include "main.h"

int main(int argc, char* argv[]) {
    return zelvo::main(argc, argv);
}
