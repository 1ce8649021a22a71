// flitter-run: the headless driver. Reads commands from standard input or --script.
#include <iostream>
#include <string>
#include <vector>

#include "app/driver/Driver.h"

int main(int argc, char** argv) {
    return driver::Main(std::vector<std::string>(argv + 1, argv + argc), std::cin, std::cout,
                        std::cerr);
}
