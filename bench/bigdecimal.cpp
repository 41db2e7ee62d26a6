// BigDecimal text arithmetic against a GMP text round trip doing the same
// work (parse both texts, the operation, print the result), on 30- and
// 300-digit numbers; and the gold display text of a 2041-digit amount
// against adding that amount. Every benchmark runs several repetitions; the
// table at the end gives the median ratio with the lowest and highest
// repetition's ratio, and the heap allocations of one operation (counted by
// this program's operator new, after a warm-up call).
//
// Goals: at 30 digits Add and Multiply <= 0.5 of the GMP round trip, Divide
// <= 1.0; at most one allocation (the result text) per operation at any
// length.
//
//   bench_bigdecimal [--benchmark_repetitions=N] (default 7)
#include "economy/core/BigDecimal.h"

#include "economy/core/MathTool.h"

#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <gmp.h>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {
// Plain counter: the program runs on one thread, and an atomic would add to
// every allocation of ours but not to GMP's (which calls malloc).
long long allocations = 0;
} // namespace

// GCC takes the replaced pair for a mismatch when it inlines them.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size)
{
    ++allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

std::string RandomDigits(size_t n, uint64_t seed)
{
    std::mt19937_64 rng(seed);
    std::string s(n, '0');
    s[0] = char('1' + rng() % 9);
    for (size_t i = 1; i < n; ++i) {
        s[i] = char('0' + rng() % 10);
    }
    return s;
}

struct Operands {
    std::string left;
    std::string right;
};

Operands OperandsOf(size_t digits)
{
    return { RandomDigits(digits, digits * 2 + 1), RandomDigits(digits, digits * 2 + 2) };
}

enum class Op { Add, Subtract, Multiply, Divide };
const char* const kOpNames[] = { "Add", "Subtract", "Multiply", "Divide" };

std::string RunOurs(Op op, const Operands& o)
{
    switch (op) {
    case Op::Add:
        return BigDecimal::Add(o.left, o.right);
    case Op::Subtract:
        return BigDecimal::Subtract(o.left, o.right);
    case Op::Multiply:
        return BigDecimal::Multiply(o.left, o.right);
    case Op::Divide:
        return BigDecimal::Divide(o.left, o.right);
    }
    return {};
}

void Ours(benchmark::State& state, Op op)
{
    const Operands o = OperandsOf(size_t(state.range(0)));
    for (auto _ : state) {
        std::string r = RunOurs(op, o);
        benchmark::DoNotOptimize(r);
    }
}

// Allocations of one operation once it has run before (scratch that a
// thread keeps counts once, at its first use).
long long AllocationsOf(Op op, size_t digits)
{
    const Operands o = OperandsOf(digits);
    {
        std::string warm = RunOurs(op, o);
        benchmark::DoNotOptimize(warm);
    }
    const long long before = allocations;
    std::string r = RunOurs(op, o);
    const long long count = allocations - before;
    benchmark::DoNotOptimize(r);
    return count;
}

void Gmp(benchmark::State& state, Op op)
{
    const Operands o = OperandsOf(size_t(state.range(0)));
    mpz_t a, b, r, scale;
    mpz_inits(a, b, r, scale, nullptr);
    mpz_ui_pow_ui(scale, 10, 100);
    std::vector<char> buf(o.left.size() * 2 + 200);
    for (auto _ : state) {
        mpz_set_str(a, o.left.c_str(), 10);
        mpz_set_str(b, o.right.c_str(), 10);
        switch (op) {
        case Op::Add:
            mpz_add(r, a, b);
            break;
        case Op::Subtract:
            mpz_sub(r, a, b);
            break;
        case Op::Multiply:
            mpz_mul(r, a, b);
            break;
        case Op::Divide:
            // 100 fraction digits: scaled integer division.
            mpz_mul(a, a, scale);
            mpz_tdiv_q(r, a, b);
            break;
        }
        mpz_get_str(buf.data(), 10, r);
        std::string text(buf.data());
        benchmark::DoNotOptimize(text);
    }
    mpz_clears(a, b, r, scale, nullptr);
}

const std::string& Gold2041()
{
    static const std::string value = RandomDigits(2041, 7);
    return value;
}

void GoldText(benchmark::State& state)
{
    const BigDecimal value(Gold2041());
    for (auto _ : state) {
        std::string text = MathTool::GetGameGoldText(value);
        benchmark::DoNotOptimize(text);
    }
}

void GoldAdd(benchmark::State& state)
{
    const std::string& value = Gold2041();
    for (auto _ : state) {
        std::string r = BigDecimal::Add(value, value);
        benchmark::DoNotOptimize(r);
    }
}

// Keeps the time per iteration of every repetition for the ratio table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                times[run.run_name.function_name + "/" + run.run_name.args].push_back(run.GetAdjustedRealTime());
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, std::vector<double>> times;
};

struct Ratio {
    double median = -1, low = -1, high = -1;
};

// Repetition i of one benchmark against repetition i of the other: the
// median of those ratios and their range.
Ratio RatioOf(const std::vector<double>& ours, const std::vector<double>& theirs)
{
    std::vector<double> r;
    for (size_t i = 0; i < ours.size() && i < theirs.size(); ++i) {
        r.push_back(ours[i] / theirs[i]);
    }
    if (r.empty()) {
        return {};
    }
    std::sort(r.begin(), r.end());
    return { r[r.size() / 2], r.front(), r.back() };
}

} // namespace

BENCHMARK_CAPTURE(Ours, Add, Op::Add)->Arg(30)->Arg(300);
BENCHMARK_CAPTURE(Gmp, Add, Op::Add)->Arg(30)->Arg(300);
BENCHMARK_CAPTURE(Ours, Subtract, Op::Subtract)->Arg(30)->Arg(300);
BENCHMARK_CAPTURE(Gmp, Subtract, Op::Subtract)->Arg(30)->Arg(300);
BENCHMARK_CAPTURE(Ours, Multiply, Op::Multiply)->Arg(30)->Arg(300);
BENCHMARK_CAPTURE(Gmp, Multiply, Op::Multiply)->Arg(30)->Arg(300);
BENCHMARK_CAPTURE(Ours, Divide, Op::Divide)->Arg(30)->Arg(300);
BENCHMARK_CAPTURE(Gmp, Divide, Op::Divide)->Arg(30)->Arg(300);
BENCHMARK(GoldText);
BENCHMARK(GoldAdd);

int main(int argc, char** argv)
{
    std::vector<char*> args(argv, argv + argc);
    bool repetitionsGiven = false;
    for (char* a : args) {
        repetitionsGiven = repetitionsGiven || std::string(a).rfind("--benchmark_repetitions", 0) == 0;
    }
    static char defaultRepetitions[] = "--benchmark_repetitions=7";
    if (!repetitionsGiven) {
        args.push_back(defaultRepetitions);
    }
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [&](const std::string& ours, const std::string& theirs) {
        const auto a = reporter.times.find(ours);
        const auto b = reporter.times.find(theirs);
        return a == reporter.times.end() || b == reporter.times.end() ? Ratio {} : RatioOf(a->second, b->second);
    };
    std::printf("\nTime ratios, ours / GMP text round trip: median [lowest .. highest repetition]; goal; "
                "allocations per operation (goal <= 1)\n");
    for (int op = 0; op < 4; ++op) {
        for (const char* digits : { "30", "300" }) {
            const std::string name = kOpNames[op];
            const std::string suffix = name + "/" + digits;
            const bool thirty = std::string(digits) == "30";
            const char* goal = !thirty ? "  - " : name == "Divide" ? "<= 1.0" : name == "Subtract" ? "  - " : "<= 0.5";
            const Ratio r = ratio("Ours/" + suffix, "Gmp/" + suffix);
            std::printf("  %-9s %3s digits: %5.2f [%4.2f .. %4.2f]  %-6s  allocations %lld\n", name.c_str(), digits,
                r.median, r.low, r.high, goal, AllocationsOf(Op(op), size_t(std::atoi(digits))));
        }
    }
    const Ratio gold = ratio("GoldText/", "GoldAdd/");
    std::printf("  GetGameGoldText(2041 digits) vs one Add of it: %5.2f [%4.2f .. %4.2f]\n", gold.median, gold.low,
        gold.high);
    benchmark::Shutdown();
    return 0;
}
