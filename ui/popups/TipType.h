#pragma once
// The kinds of timed notice a TipPage shows.
enum class TipType { RewardVideo = 0 };
