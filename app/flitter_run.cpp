// flitter-run: the headless driver. Reads commands from standard input or --script.
#include <fstream>
#include <iostream>

#include "app/driver/Driver.h"
#include "engine/Settings.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    auto parsed = driver::ParseOptions(args);
    if (parsed.help) {
        std::cout << driver::Usage() << '\n';
        return 0;
    }
    if (!parsed.error.empty()) {
        std::cerr << "flitter-run: " << parsed.error << "\n" << driver::Usage() << '\n';
        return 2;
    }
    try {
        driver::Driver d(parsed.options);
        if (parsed.options.script) {
            std::ifstream script(*parsed.options.script);
            if (!script) {
                std::cerr << "flitter-run: cannot read " << parsed.options.script->string() << '\n';
                return 2;
            }
            return d.Run(script, std::cout);
        }
        return d.Run(std::cin, std::cout);
    } catch (const engine::SettingsError& e) {
        std::cerr << "flitter-run: " << e.what() << '\n';
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "flitter-run: " << e.what() << '\n';
        return 1;
    }
}
