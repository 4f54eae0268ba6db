/*
 * Passes the arguments after the program's name and the standard streams to runQdl, whose result
 * becomes the exit status.
 */
#include <iostream>

#include "qdl/qdl.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    return quendal::qdl::runQdl(std::vector<std::string>(argv + 1, argv + argc), std::cin,
                                std::cout, std::cerr);
}
