#include "base/MathTool.h"

#include "base/BigDecimalDigits.h"

#include <cassert>

namespace {

constexpr int kLetterSteps = 4;
constexpr int kLastLetterStep = kLetterSteps + 26 * 26 - 1;

} // namespace

int32_t MathTool::getGameGold(const BigDecimal& curValue, int& index)
{
    // Each step divides by 1000 and keeps the fraction, so the integer part
    // after k steps is the integer part without its last 3k digits: the
    // steps and the shown number come straight from the digit count.
    const std::string& text = curValue.value;
    if (text.empty()) {
        return 0;
    }
    bigdecimal_detail::Digits digits;
    if (!bigdecimal_detail::SplitNumber(text, digits)) {
        // Compares equal to 10000, so one step is taken; the division of a
        // non-number gives 0.
        ++index;
        return 0;
    }
    if (digits.sign < 0) {
        return curValue.GetIntPart().toInt();
    }
    const size_t n = digits.intDigits.size();
    size_t steps = 0;
    if (n > 4) {
        steps = (n - 4 + 2) / 3;
    }
    index += static_cast<int>(steps);
    int32_t shown = 0;
    for (size_t i = 0; i < n - 3 * steps; ++i) {
        shown = shown * 10 + (digits.intDigits[i] - '0');
    }
    return shown;
}

std::string MathTool::GetUpperLetter(int index)
{
    assert(index >= 0 && index < 26);
    return std::string(1, static_cast<char>('A' + index));
}

std::string MathTool::GetGameGoldText(const BigDecimal& number)
{
    int index = 0;
    const int32_t shown = getGameGold(number, index);
    if (index > kLastLetterStep) {
        return "MAX";
    }
    std::string text = std::to_string(shown);
    switch (index) {
    case 0:
        return text;
    case 1:
        return text + "K";
    case 2:
        return text + "M";
    case 3:
        return text + "B";
    default:
        return text + GetUpperLetter((index - kLetterSteps) / 26) + GetUpperLetter((index - kLetterSteps) % 26);
    }
}

int64_t MathTool::getGameAttr(int64_t curValue, int& index)
{
    if (curValue < 1000) {
        return curValue;
    }
    // First step at 1000, further ones as for gold (from 10000), all on the
    // exact whole number.
    ++index;
    int64_t shown = curValue / 1000;
    while (shown >= 10000) {
        ++index;
        shown /= 1000;
    }
    return shown;
}

std::string MathTool::GetGameAttrText(int64_t number)
{
    int index = 0;
    const int64_t shown = getGameAttr(number, index);
    switch (index) {
    case 0:
        return std::to_string(shown);
    case 1:
        return std::to_string(shown) + "K";
    case 2:
        return std::to_string(shown) + "M";
    default:
        return "MAX";
    }
}
