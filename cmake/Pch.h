// Precompiled for every library: the standard and JSON headers nearly every
// file pulls in. Code still includes what it uses; this only saves time.
#pragma once
#include <algorithm>
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>
