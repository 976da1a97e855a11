// Runs one fuzz target's input function without libFuzzer, so that the ordinary build and its
// test suite keep every target compiling and its properties holding: each seed file first,
// then a fixed number of mutations of them drawn from a seeded generator (the same inputs on
// every run, on every machine).
//
//   fuzz_smoke_NAME CORPUS_DIR [--dict FILE] [--runs N] [--seed S]
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// Present when the build has AddressSanitizer: lets us save the input it is about to report.
extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

namespace {

using Bytes = std::string;
constexpr size_t kMaxInput = 64 * 1024;

// What the crash handlers need, set up before any input runs.
const Bytes* g_current = nullptr;
char g_crashPath[4096];

void saveCurrentInput() {
    if (!g_current) return;
    int fd = ::open(g_crashPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
        ssize_t ignored = ::write(fd, g_current->data(), g_current->size());
        (void)ignored;
        ::close(fd);
    }
    const char* msg = "fuzz_smoke: the failing input is saved as ";
    ssize_t ignored = ::write(STDERR_FILENO, msg, std::strlen(msg));
    ignored = ::write(STDERR_FILENO, g_crashPath, std::strlen(g_crashPath));
    ignored = ::write(STDERR_FILENO, "\n", 1);
    (void)ignored;
    g_current = nullptr;
}

void onFatalSignal(int sig) {
    saveCurrentInput();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

/// libFuzzer's dictionary format: one "token" a line, with \\, \" and \xNN escapes.
std::vector<Bytes> readDictionary(const std::string& path) {
    std::vector<Bytes> tokens;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        size_t open = line.find('"'), close = line.rfind('"');
        if (line.empty() || line[0] == '#' || open == std::string::npos || close <= open) continue;
        Bytes token;
        for (size_t i = open + 1; i < close; ++i) {
            if (line[i] != '\\' || i + 1 >= close) {
                token += line[i];
            } else if (line[i + 1] == 'x' && i + 3 < close) {
                token += char(std::stoi(line.substr(i + 2, 2), nullptr, 16));
                i += 3;
            } else {
                token += line[++i];
            }
        }
        if (!token.empty()) tokens.push_back(token);
    }
    return tokens;
}

class Mutator {
public:
    Mutator(uint64_t seed, const std::vector<Bytes>& seeds, const std::vector<Bytes>& dict)
        : m_random(seed), m_seeds(seeds), m_dict(dict) {}

    Bytes next(const Bytes& base) {
        Bytes out = base;
        const size_t count = 1 + below(4);
        for (size_t i = 0; i < count; ++i)
            mutateOnce(out);
        if (out.size() > kMaxInput) out.resize(kMaxInput);
        return out;
    }

    size_t below(size_t n) { return n ? size_t(m_random() % n) : 0; }

private:
    void mutateOnce(Bytes& s) {
        static const char interesting[] = {0,    '\xff', '\x7f', '\x80', '\n', '\r', ' ', '"',
                                           '\\', '<',    '>',    '/',    '{',  '}',  '[', ']',
                                           ':',  ',',    '-',    '.',    '0',  '9',  'e', '#'};
        static const char* numbers[] = {
            "0",     "-1",  "1e309", "2147483648", "-2147483649",  "4294967296",
            "1e-46", "nan", "inf",   "-0",         "3.4028236e38", "99999999999999999999"};
        switch (below(11)) {
        case 0: // flip a bit
            if (!s.empty()) s[below(s.size())] ^= char(1u << below(8));
            break;
        case 1: // any byte
            if (!s.empty()) s[below(s.size())] = char(below(256));
            break;
        case 2: // a byte that means something to a parser
            if (!s.empty()) s[below(s.size())] = interesting[below(sizeof interesting)];
            break;
        case 3: { // insert random bytes
            Bytes more;
            for (size_t n = 1 + below(8); n > 0; --n)
                more += char(below(256));
            s.insert(below(s.size() + 1), more);
            break;
        }
        case 4: // erase a range
            if (!s.empty()) {
                size_t at = below(s.size());
                s.erase(at, 1 + below(std::max<size_t>(1, s.size() / 4)));
            }
            break;
        case 5: // repeat a range
            if (!s.empty()) {
                size_t at = below(s.size());
                size_t len = 1 + below(std::min<size_t>(s.size() - at, 256));
                s.insert(below(s.size() + 1), s.substr(at, len));
            }
            break;
        case 6: // insert a dictionary word
            if (!m_dict.empty()) s.insert(below(s.size() + 1), m_dict[below(m_dict.size())]);
            break;
        case 7: // overwrite with a dictionary word
            if (!m_dict.empty() && !s.empty()) {
                const Bytes& word = m_dict[below(m_dict.size())];
                s.replace(below(s.size()), word.size(), word);
            }
            break;
        case 8: { // this input's head, another seed's tail
            const Bytes& other = m_seeds[below(m_seeds.size())];
            s = s.substr(0, below(s.size() + 1)) + other.substr(below(other.size() + 1));
            break;
        }
        case 9: // cut short: what a crash or a full disk leaves
            s.resize(below(s.size() + 1));
            break;
        default: { // replace a run of digits by a number at an edge
            size_t at = s.find_first_of("0123456789", below(s.size() + 1));
            if (at == Bytes::npos) at = below(s.size() + 1);
            size_t end = at;
            while (end < s.size() && std::strchr("0123456789.-+eE", s[end]))
                ++end;
            s.replace(at, end - at, numbers[below(sizeof numbers / sizeof *numbers)]);
            break;
        }
        }
    }

    std::mt19937_64 m_random;
    const std::vector<Bytes>& m_seeds;
    const std::vector<Bytes>& m_dict;
};

void run(const Bytes& input) {
    g_current = &input;
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
    g_current = nullptr;
}

int usage() {
    std::fprintf(stderr, "usage: fuzz_smoke CORPUS_DIR [--dict FILE] [--runs N] [--seed S]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    if (argc < 2) return usage();
    const fs::path corpus = argv[1];
    std::string dictPath;
    long runs = 4000;
    uint64_t seed = 20240601;
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        if (i + 1 >= argc) return usage();
        if (arg == "--dict")
            dictPath = argv[++i];
        else if (arg == "--runs")
            runs = std::strtol(argv[++i], nullptr, 10);
        else if (arg == "--seed")
            seed = std::strtoull(argv[++i], nullptr, 10);
        else
            return usage();
    }

    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(corpus, ec))
        if (e.is_regular_file()) files.push_back(e.path());
    if (ec || files.empty()) {
        std::fprintf(stderr, "fuzz_smoke: no seed files in %s\n", corpus.c_str());
        return 2;
    }
    std::sort(files.begin(), files.end()); // the same order on every file system
    std::vector<Bytes> seeds;
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        seeds.push_back(text.str());
    }
    const std::vector<Bytes> dict =
        dictPath.empty() ? std::vector<Bytes>{} : readDictionary(dictPath);

    std::snprintf(g_crashPath, sizeof g_crashPath, "%s/fuzz-smoke-crash-%d.bin",
                  fs::temp_directory_path().c_str(), int(::getpid()));
    for (int sig : {SIGILL, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGTRAP})
        std::signal(sig, onFatalSignal);
    if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(saveCurrentInput);

    for (const Bytes& s : seeds)
        run(s);
    Mutator mutator(seed, seeds, dict);
    Bytes previous = seeds.front();
    for (long i = 0; i < runs; ++i) {
        // Half the time build on the last mutant, so changes can pile up.
        const Bytes& base = mutator.below(2) ? previous : seeds[mutator.below(seeds.size())];
        previous = mutator.next(base);
        run(previous);
    }
    // stderr: a target may have silenced stdout (the ad handler reports on it).
    std::fprintf(stderr, "fuzz_smoke: %zu seed files and %ld mutations (seed %llu), no failure\n",
                 seeds.size(), runs, static_cast<unsigned long long>(seed));
    return 0;
}
