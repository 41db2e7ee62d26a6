// BigDecimal text arithmetic against a GMP text round trip doing the same
// work (parse both texts, the operation, print the result), on 30- and
// 300-digit numbers; and the gold display text of a 2041-digit amount
// against adding that amount. Prints the time ratios at the end.
//
// Goals: at 30 digits Add and Multiply <= 1.0 of GMP, Divide <= 2.0;
// GetGameGoldText(2041 digits) <= 3 Adds of that value.
#include "economy/core/BigDecimal.h"

#include "economy/core/MathTool.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <gmp.h>
#include <map>
#include <random>
#include <string>
#include <vector>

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

enum class Op { Add, Multiply, Divide };

void Ours(benchmark::State& state, Op op)
{
    const Operands o = OperandsOf(size_t(state.range(0)));
    for (auto _ : state) {
        std::string r;
        switch (op) {
        case Op::Add:
            r = BigDecimal::Add(o.left, o.right);
            break;
        case Op::Multiply:
            r = BigDecimal::Multiply(o.left, o.right);
            break;
        case Op::Divide:
            r = BigDecimal::Divide(o.left, o.right);
            break;
        }
        benchmark::DoNotOptimize(r);
    }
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

// Keeps the time per iteration of every run for the ratio table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

} // namespace

BENCHMARK_CAPTURE(Ours, Add, Op::Add)->Arg(30)->Arg(300);
BENCHMARK_CAPTURE(Gmp, Add, Op::Add)->Arg(30)->Arg(300);
BENCHMARK_CAPTURE(Ours, Multiply, Op::Multiply)->Arg(30)->Arg(300);
BENCHMARK_CAPTURE(Gmp, Multiply, Op::Multiply)->Arg(30)->Arg(300);
BENCHMARK_CAPTURE(Ours, Divide, Op::Divide)->Arg(30)->Arg(300);
BENCHMARK_CAPTURE(Gmp, Divide, Op::Divide)->Arg(30)->Arg(300);
BENCHMARK(GoldText);
BENCHMARK(GoldAdd);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [&](const std::string& ours, const std::string& theirs) {
        const auto a = reporter.times.find(ours);
        const auto b = reporter.times.find(theirs);
        return a == reporter.times.end() || b == reporter.times.end() ? -1.0 : a->second / b->second;
    };
    std::printf("\nTime ratios (ours / reference; goal in brackets):\n");
    for (const char* op : { "Add", "Multiply", "Divide" }) {
        for (const char* digits : { "30", "300" }) {
            const std::string suffix = std::string(op) + "/" + digits;
            const char* goal = std::string(digits) != "30" ? "-" : std::string(op) == "Divide" ? "2.0" : "1.0";
            std::printf("  %-9s %3s digits vs GMP round trip: %5.2f  [%s]\n", op, digits,
                ratio("Ours/" + suffix, "Gmp/" + suffix), goal);
        }
    }
    std::printf("  GetGameGoldText(2041 digits) vs one Add: %5.2f  [3.0]\n", ratio("GoldText", "GoldAdd"));
    benchmark::Shutdown();
    return 0;
}
