// cgi-signin beside baselines run in the same process, inside network and host-name namespaces of
// its own: the gateway's fixed ports are free there, the computer name is "localhost", and nothing
// leaves the machine. Every benchmark starts one program once per repetition and times it from
// the start to its exit; each figure is the ratio of two medians, printed after the runs. The
// repetitions of all benchmarks are interleaved at random, so a change in the machine's load
// falls on a program and its baseline alike.
//
// GATEWAY_BENCH_REQUESTS (100) repetitions for single requests, GATEWAY_BENCH_REPEATS (9) for the
// bulk runs; other arguments go to Google Benchmark.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "support.h"

namespace {

// One program run: started as argv[0], with exactly env, standard input from in (/dev/null when
// empty).
struct Job {
    std::vector<std::string> argv;
    std::vector<std::string> env;
    std::string in;
    int exitCode = 0;  // what a sound run ends with
};

std::vector<char*> pointers(const std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (const std::string& text : texts) result.push_back(const_cast<char*>(text.c_str()));
    result.push_back(nullptr);
    return result;
}

// Runs job once with standard output to out; its exit status (-1 when it did not exit) and, in
// seconds, the time from its start to its end and the processor time it used.
int runOnce(const Job& job, const std::string& out, double* seconds, double* cpuSeconds = nullptr) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, job.in.empty() ? "/dev/null" : job.in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    auto argv = pointers(job.argv);
    auto env = pointers(job.env);
    auto start = std::chrono::steady_clock::now();
    pid_t child;
    int status = -1;
    rusage usage{};
    if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), env.data()) == 0) wait4(child, &status, 0, &usage);
    *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (cpuSeconds) {
        auto toSeconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
        *cpuSeconds = toSeconds(usage.ru_utime) + toSeconds(usage.ru_stime);
    }
    posix_spawn_file_actions_destroy(&actions);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The wall time of each run is the benchmark's time; the processor time of the program (user and
// system, the stand-in gateway's work not counted) is its counter "cpu", in microseconds.
void timeRuns(benchmark::State& state, const Job& job) {
    double cpu = 0;
    for (auto _ : state) {
        double seconds = 0, cpuSeconds = 0;
        if (runOnce(job, "/dev/null", &seconds, &cpuSeconds) != job.exitCode) {
            state.SkipWithError(("unexpected exit of " + job.argv[0]).c_str());
            break;
        }
        state.SetIterationTime(seconds);
        cpu += cpuSeconds * 1e6;
    }
    state.counters["cpu"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
}

// Keeps the medians of every benchmark, wall time and processor time, as the console shows them.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    MedianReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median") continue;
            wall[run.run_name.function_name] = run.GetAdjustedRealTime();
            auto cpuCounter = run.counters.find("cpu");
            if (cpuCounter != run.counters.end()) cpu[run.run_name.function_name] = cpuCounter->second.value;
        }
    }
    std::map<std::string, double> wall, cpu;
};

struct Ratio {
    const char* what;
    const char* measured;
    const char* baseline;
    const char* target;  // "" for a figure that is only reported
};

int fromEnvironment(const char* name, int fallback) {
    const char* text = std::getenv(name);
    return text && std::atoi(text) > 0 ? std::atoi(text) : fallback;
}

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "gateway_bench: %s\n", why.c_str());
    std::exit(1);
}

// Runs job once, checking its exit, and answers what it wrote.
std::string checkedRun(const Job& job, const gwtest::TempDir& work) {
    double ignored;
    std::string out = work.file("checked.out");
    int code = runOnce(job, out, &ignored);
    if (code != job.exitCode) fail(job.argv[0] + " exited with " + std::to_string(code));
    return work.read("checked.out");
}

// A page without its Last-Modified line, whose time two runs need not share.
std::string withoutTime(std::string page) {
    std::size_t at = page.find("Last-Modified: ");
    if (at != std::string::npos) page.erase(at, page.find("\r\n", at) + 2 - at);
    return page;
}

// What the stand-in gateway received on its latest connection.
std::string lastReceived(const std::string& gw) {
    std::string latest;
    for (const auto& entry : std::filesystem::directory_iterator(gw + "/received"))
        latest = std::max(latest, entry.path().string());
    std::ifstream in(latest, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

int main(int argc, char** argv) {
    if (unshare(CLONE_NEWNET | CLONE_NEWUTS) != 0 || !gwtest::loopbackUp() || sethostname("localhost", 9) != 0)
        fail("needs network and host-name namespaces of its own (run as root)");

    gwtest::TempDir work;
    const std::string bin = std::filesystem::path(CGI_BINARY).parent_path();
    const std::string gw = work.file("gw"), relayGw = work.file("gw-relay");
    work.write("conf", "LOCATION=" + gw + "\n");
    work.write("conf-relay", "LOCATION=" + relayGw + "\n");
    std::filesystem::create_directories(gw);
    std::filesystem::create_directories(relayGw);

    // Sessions only: their TCP ports stay off the gateway's own.
    int peer = gwtest::startProgram(PEER_BINARY, {"--dir", gw, "--ready", work.file("ready"), "--session", "17",
                                                  "--port", "19999", "--public-port", "18876", "--max-seconds", "3600"});
    int relayPeer = gwtest::startProgram(
        PEER_BINARY, {"--dir", relayGw, "--ready", work.file("ready-relay"), "--session", "17", "--port", "29999",
                      "--public-port", "28876", "--answer-bytes", "10485760", "--max-seconds", "3600"});
    if (!gwtest::waitForFile(work.file("ready")) || !gwtest::waitForFile(work.file("ready-relay")))
        fail("the stand-in gateway did not start");

    const std::vector<std::string> fetchEnv{"BRIMORA_CONF=" + work.file("conf"), "REQUEST_METHOD=GET",
                                            "QUERY_STRING=q=bench&BRX_oid=1", "HTTP_COOKIE=BM_SES_ID_localhost=17"};
    std::vector<std::string> relayEnv = fetchEnv;
    relayEnv[0] = "BRIMORA_CONF=" + work.file("conf-relay");
    std::string body = gwtest::manyVariables(80000, "BRX_do=a");  // about one megabyte
    work.write("body", body);
    const std::vector<std::string> parseEnv{"BRIMORA_CONF=" + work.file("conf"), "REQUEST_METHOD=POST",
                                            "CONTENT_LENGTH=" + std::to_string(body.size())};

    const std::vector<std::string> errorEnv{"BRIMORA_CONF=" + work.file("none"), "REQUEST_METHOD=GET", "QUERY_STRING="};

    Job minimalCgi{{MINIMAL_CGI_BINARY}, fetchEnv, ""};
    Job errorPage{{bin + "/cgi-signin.exe"}, errorEnv, "", 1};
    Job errorClient{{MINIMAL_CLIENT_BINARY}, errorEnv, "", 1};
    Job fetch{{bin + "/cgi-fetch.exe"}, fetchEnv, ""};
    Job fetchClient{{MINIMAL_CLIENT_BINARY}, fetchEnv, ""};
    Job relay{{bin + "/cgi-fetch.exe"}, relayEnv, ""};
    Job relayClient{{MINIMAL_CLIENT_BINARY}, relayEnv, ""};
    Job relayCat{{"/bin/cat", work.file("answer")}, {}, ""};
    Job parse{{bin + "/cgi-xfer.exe"}, parseEnv, work.file("body")};
    Job parseCat{{"/bin/cat", work.file("body")}, {}, ""};

    // Each run once before timing: it must do its job, the baselines exactly the same, and the
    // caches are warm for all alike.
    std::string page = withoutTime(checkedRun(errorPage, work));
    if (page.find("<h2>2003 : ") == std::string::npos) fail("the error page is not page 2003");
    if (withoutTime(checkedRun(errorClient, work)) != page) fail("the minimal client's error page differs");
    std::string fetched = checkedRun(fetch, work);
    if (fetched.find("Fetched in session 17") == std::string::npos) fail("the fetch did not arrive");
    std::string sent = lastReceived(gw);
    if (checkedRun(fetchClient, work) != fetched || lastReceived(gw) != sent)
        fail("the minimal client's exchange differs from the program's");
    work.write("answer", checkedRun(relay, work));
    if (work.read("answer").size() < 10485760) fail("the 10 MB answer arrived short");
    if (checkedRun(relayClient, work) != work.read("answer")) fail("the minimal client's relay differs");
    if (!checkedRun(parse, work).empty()) fail("the parse run answered something");
    for (const Job* job : {&minimalCgi, &relayCat, &parseCat}) checkedRun(*job, work);

    int requests = fromEnvironment("GATEWAY_BENCH_REQUESTS", 100);
    int repeats = fromEnvironment("GATEWAY_BENCH_REPEATS", 9);
    struct Timed {
        const char* name;
        const Job* job;
        int repetitions;
    } timed[] = {
        {"minimal CGI", &minimalCgi, requests},
        {"error page/cgi-signin.exe", &errorPage, requests},
        {"error page/minimal client", &errorClient, requests},
        {"fetch/cgi-fetch.exe", &fetch, requests},
        {"fetch/minimal client", &fetchClient, requests},
        {"relay 10 MB/cgi-fetch.exe", &relay, repeats},
        {"relay 10 MB/minimal client", &relayClient, repeats},
        {"relay 10 MB/cat", &relayCat, repeats},
        {"parse 80,000 variables/cgi-xfer.exe", &parse, repeats},
        {"parse 80,000 variables/cat", &parseCat, repeats},
    };
    for (const Timed& t : timed)
        benchmark::RegisterBenchmark(t.name, timeRuns, *t.job)
            ->UseManualTime()
            ->Iterations(1)
            ->Repetitions(t.repetitions)
            ->ReportAggregatesOnly(true)
            ->Unit(benchmark::kMicrosecond);

    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave.data());
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    gwtest::stopProgram(peer);
    gwtest::stopProgram(relayPeer);

    const Ratio ratios[] = {
        {"error page, unconfigured, against the minimal CGI program", "error page/cgi-signin.exe", "minimal CGI", ""},
        {"error page against the minimal client's same lookups and connect", "error page/cgi-signin.exe",
         "error page/minimal client", "1.2"},
        {"(the minimal client's lookups and connect against the minimal CGI program)", "error page/minimal client",
         "minimal CGI", ""},
        {"fetch in a session against the minimal client's same exchange", "fetch/cgi-fetch.exe", "fetch/minimal client",
         "1.3"},
        {"fetch in a session against the minimal CGI program", "fetch/cgi-fetch.exe", "minimal CGI", ""},
        {"10 MB answer relayed against the minimal client's 1024-byte relay", "relay 10 MB/cgi-fetch.exe",
         "relay 10 MB/minimal client", "1.3"},
        {"10 MB answer relayed against cat of the same bytes", "relay 10 MB/cgi-fetch.exe", "relay 10 MB/cat", ""},
        {"1 MB body of 80,000 variables parsed against cat of the same bytes", "parse 80,000 variables/cgi-xfer.exe",
         "parse 80,000 variables/cat", ""},
    };
    std::printf("\nratios of the medians (%d runs of each single request, %d of each bulk run), wall time and\n"
                "processor time of the program:\n", requests, repeats);
    for (const Ratio& r : ratios) {
        if (!reporter.wall.count(r.measured) || !reporter.wall.count(r.baseline)) continue;  // filtered out
        double wall = reporter.wall[r.measured], baseWall = reporter.wall[r.baseline];
        double cpu = reporter.cpu[r.measured], baseCpu = reporter.cpu[r.baseline];
        std::printf("  %-76s wall %5.2f (%6.0f / %6.0f us)  cpu %5.2f (%6.0f / %6.0f us)%s%s\n", r.what, wall / baseWall,
                    wall, baseWall, cpu / baseCpu, cpu, baseCpu, *r.target ? "  target at most " : "", r.target);
    }
    return 0;
}
