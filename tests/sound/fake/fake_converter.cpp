// A converter that the conversion tests start in place of the real one. Told by its environment
// what to do: FAKE_CONVERTER_RECORD receives its arguments, one a line; FAKE_CONVERTER_SLEEP_MS
// makes it run that long; FAKE_CONVERTER_WRITE names a file it writes; FAKE_CONVERTER_ERROR is a
// line it writes to its error output; FAKE_CONVERTER_EXIT is its exit code; FAKE_CONVERTER_PID
// receives its process identifier.
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

} // namespace

int main(int argc, char** argv) {
    if (const std::string pid = env("FAKE_CONVERTER_PID"); !pid.empty()) {
        std::ofstream(pid, std::ios::trunc) << getpid() << '\n';
    }
    if (const std::string record = env("FAKE_CONVERTER_RECORD"); !record.empty()) {
        std::ofstream out(record, std::ios::binary | std::ios::trunc);
        for (int i = 1; i < argc; ++i) {
            out << argv[i] << '\n';
        }
    }
    if (const std::string sleep = env("FAKE_CONVERTER_SLEEP_MS"); !sleep.empty()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::stol(sleep)));
    }
    if (const std::string target = env("FAKE_CONVERTER_WRITE"); !target.empty()) {
        std::ofstream(target, std::ios::binary | std::ios::trunc) << "converted sound";
    }
    if (const std::string error = env("FAKE_CONVERTER_ERROR"); !error.empty()) {
        std::cerr << "first line\n" << error << "\n\n";
    }
    const std::string code = env("FAKE_CONVERTER_EXIT");
    return code.empty() ? 0 : std::stoi(code);
}
