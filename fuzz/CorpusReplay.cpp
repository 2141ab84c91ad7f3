// Replays the seed corpora of a fuzz target as an ordinary test: every file of the folders given
// on the command line goes through the target once, in name order.
//
//   replay_<name> fuzz/corpus/<name> [more folders or files]
//
// A broken invariant aborts as it does under libFuzzer; the exit code is 0
// when every input passed and 2 when a folder could not be read.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize);

namespace {

// The files of path (itself when it is a file), sorted by name; empty when it
// cannot be read.
std::vector<std::filesystem::path> InputsOf(const std::filesystem::path& path,
                                            std::error_code& error) {
    std::vector<std::filesystem::path> inputs;
    if (std::filesystem::is_regular_file(path, error)) {
        inputs.push_back(path);
        return inputs;
    }
    for (const auto& entry : std::filesystem::directory_iterator(path, error)) {
        if (entry.is_regular_file()) {
            inputs.push_back(entry.path());
        }
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t nInputs = 0;
    for (int i = 1; i < argc; ++i) {
        std::error_code error;
        const std::vector<std::filesystem::path> inputs = InputsOf(argv[i], error);
        if (error || inputs.empty()) {
            std::fprintf(stderr, "replay: no inputs in %s\n", argv[i]);
            return 2;
        }
        for (const std::filesystem::path& input : inputs) {
            std::fprintf(stderr, "replay: %s\n", input.string().c_str());
            const std::string bytes = ReadBytes(input);
            LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                   bytes.size());
            ++nInputs;
        }
    }
    std::printf("replay: %zu inputs passed\n", nInputs);
    return 0;
}
