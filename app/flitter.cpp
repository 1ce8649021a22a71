// flitter: the game in a desktop window.
#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include "app/desktop/Desktop.h"

int main(int argc, char** argv) {
    const auto started = std::chrono::steady_clock::now();
    return desktop::Main(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr,
                         started);
}
