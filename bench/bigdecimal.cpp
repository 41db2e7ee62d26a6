// BigDecimal text arithmetic against a GMP text round trip doing the same
// work (parse both texts, the operation, print the result), on 30- and
// 300-digit numbers; and the gold display text of a 2041-digit amount
// against adding that amount. Google Benchmark prints the time of each
// operation; the table at the end compares ours with GMP in interleaved
// pairs: chunks of each side's loop alternate (ours, GMP, ours, ...), each
// timed in this thread's CPU time, so a load that comes and goes hits both
// sides of a pair alike. It gives the median ratio of the pairs with the
// lowest and highest, and the heap allocations of one operation (counted by
// this program's operator new, after a warm-up call).
//
// Goals: at 30 digits Add and Multiply <= 0.5 of the GMP round trip, Divide
// <= 1.0; at most one allocation (the result text) per operation at any
// length.
//
//   bench_bigdecimal [--pairs=N] (default 15) [Google Benchmark flags]
#include "base/BigDecimal.h"

#include "base/MathTool.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <gmp.h>
#include <map>
#include <new>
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
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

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

// One GMP text round trip of `op` on `o` (parse both, operate, print).
struct GmpRoundTrip {
    mpz_t a, b, r, scale;
    std::vector<char> buf;
    explicit GmpRoundTrip(size_t digits)
        : buf(digits * 2 + 200)
    {
        mpz_inits(a, b, r, scale, nullptr);
        mpz_ui_pow_ui(scale, 10, 100);
    }
    ~GmpRoundTrip() { mpz_clears(a, b, r, scale, nullptr); }
    GmpRoundTrip(const GmpRoundTrip&) = delete;
    GmpRoundTrip& operator=(const GmpRoundTrip&) = delete;
    std::string Run(Op op, const Operands& o)
    {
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
            mpz_mul(a, a, scale); // 100 fraction digits: scaled integer division
            mpz_tdiv_q(r, a, b);
            break;
        }
        mpz_get_str(buf.data(), 10, r);
        return std::string(buf.data());
    }
};

void Gmp(benchmark::State& state, Op op)
{
    const Operands o = OperandsOf(size_t(state.range(0)));
    GmpRoundTrip gmp(o.left.size());
    for (auto _ : state) {
        std::string text = gmp.Run(op, o);
        benchmark::DoNotOptimize(text);
    }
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

struct Ratio {
    double median = -1, low = -1, high = -1;
};

double ThreadCpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// CPU seconds of `iterations` calls of `run`.
double TimeChunk(const std::function<void()>& run, long iterations)
{
    const double start = ThreadCpuSeconds();
    for (long i = 0; i < iterations; ++i)
        run();
    return ThreadCpuSeconds() - start;
}

// Iterations that take about `seconds` of CPU time.
long Calibrate(const std::function<void()>& run, double seconds)
{
    long n = 1;
    while (n < (1L << 40)) {
        const double t = TimeChunk(run, n);
        if (t >= seconds / 4)
            return std::max(1L, long(double(n) * seconds / t));
        n *= 4;
    }
    return n;
}

// `pairs` chunks of `ours` each followed by a chunk of `theirs` (about 20 ms
// each): the median of ours / theirs per chunk pair and its range.
Ratio PairedRatio(const std::function<void()>& ours, const std::function<void()>& theirs, int pairs)
{
    const long na = Calibrate(ours, 0.02), nb = Calibrate(theirs, 0.02);
    std::vector<double> r;
    for (int i = 0; i < pairs; ++i) {
        const double a = TimeChunk(ours, na) / double(na);
        const double b = TimeChunk(theirs, nb) / double(nb);
        r.push_back(a / b);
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
    int pairs = 15;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--pairs=", 0) == 0)
            pairs = std::max(1, std::atoi(a.c_str() + 8));
        else
            args.push_back(argv[i]);
    }
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nCPU time ratios, ours / GMP text round trip, %d interleaved pairs: median [lowest .. highest "
                "pair]; goal; allocations per operation (goal <= 1)\n",
        pairs);
    for (int op = 0; op < 4; ++op) {
        for (const size_t digits : { size_t(30), size_t(300) }) {
            const std::string name = kOpNames[op];
            const char* goal = digits != 30 ? "  - "
                : name == "Divide"          ? "<= 1.0"
                : name == "Subtract"        ? "  - "
                                            : "<= 0.5";
            const Operands o = OperandsOf(digits);
            GmpRoundTrip gmp(digits);
            const Ratio r = PairedRatio(
                [&] {
                    std::string x = RunOurs(Op(op), o);
                    benchmark::DoNotOptimize(x);
                },
                [&] {
                    std::string x = gmp.Run(Op(op), o);
                    benchmark::DoNotOptimize(x);
                },
                pairs);
            std::printf("  %-9s %3zu digits: %5.2f [%4.2f .. %4.2f]  %-6s  allocations %lld\n", name.c_str(), digits,
                r.median, r.low, r.high, goal, AllocationsOf(Op(op), digits));
        }
    }
    const BigDecimal gold(Gold2041());
    const Ratio g = PairedRatio(
        [&] {
            std::string x = MathTool::GetGameGoldText(gold);
            benchmark::DoNotOptimize(x);
        },
        [&] {
            std::string x = BigDecimal::Add(Gold2041(), Gold2041());
            benchmark::DoNotOptimize(x);
        },
        pairs);
    std::printf("  GetGameGoldText(2041 digits) vs one Add of it: %5.2f [%4.2f .. %4.2f]\n", g.median, g.low, g.high);
    benchmark::Shutdown();
    return 0;
}
