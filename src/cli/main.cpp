/*
 * Hands the process's arguments and standard streams to runCli and returns its exit code.
 */
#include "cli/cli_run.h"

#include <iostream>

int main(int argc, char** argv)
{
    return runCli(argc, argv, std::cout, std::cerr);
}
