// SPDX-License-Identifier: Apache-2.0
// Wall time of a recognize batch over the whole labelled corpus, one picture at a time and
// two at once. Run: build/bench/tavlin_cli_bench (needs the corpus beside the project).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

// Times tavlin-cli as a child process, so every measured run includes its start-up as well as the
// reading. The picture list and the arguments are built once before the timed loop, and each
// iteration only spawns the program and waits for it. Without pictures the benchmark is skipped
// with an error.
extern char** environ;

namespace {

namespace fs = std::filesystem;

std::vector<std::string> CorpusPictures() {
    std::vector<std::string> pictures;
    const fs::path corpus = TAVLIN_CORPUS_DIR;
    if (!fs::is_directory(corpus))
        return pictures;
    for (const auto& entry : fs::recursive_directory_iterator(corpus))
        if (entry.path().extension() == ".png")
            pictures.push_back(entry.path().string());
    // Directory order is unspecified. Sorting gives every run the same order of work.
    std::sort(pictures.begin(), pictures.end());
    return pictures;
}

// Runs tavlin-cli with its outputs thrown away; its exit status, or -1.
int RunQuietly(std::vector<std::string> args) {
    const std::string program = TAVLIN_BIN_DIR "/tavlin-cli";
    args.insert(args.begin(), program);
    // The pointers lead into the strings of args, a copy owned by this call, which must not change
    // until the spawn is done.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // If the spawn fails, -1 stays here. WIFEXITED is false for it, so the function returns -1, as
    // it does for a child ended by a signal.
    int status = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0)
        waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_CorpusBatch(benchmark::State& state) {
    const std::vector<std::string> pictures = CorpusPictures();
    if (pictures.empty()) {
        state.SkipWithError("no corpus");
        return;
    }
    std::vector<std::string> args{"recognize", "--json", "--jobs", std::to_string(state.range(0))};
    args.insert(args.end(), pictures.begin(), pictures.end());
    for (auto _ : state) {
        const int status = RunQuietly(args);
        // Exit status 1 still counts as a completed batch. Anything else, -1 included, stops the
        // measurement.
        if (status != 0 && status != 1) {
            state.SkipWithError("tavlin-cli failed");
            return;
        }
    }
    state.counters["pictures"] = static_cast<double>(pictures.size());
}
// The argument is the --jobs value. Real time is used because the work happens in another process,
// whose CPU time is not this one's.
BENCHMARK(BM_CorpusBatch)->Arg(1)->Arg(2)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(2);

} // namespace
