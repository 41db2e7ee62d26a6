#pragma once
// Property tables of the configuration records: the reader maps table keys to
// record members through these, in declaration order. Owned by the record
// types (LevelConfig, ArmsConfig); read by ConfigManager::ReadConfig.
#include <cstdint>
#include <string>

namespace config_detail {

enum class PropertyKind { Int, Float, Text };

template <class T> struct Property {
    const char* name;
    PropertyKind kind;
    int32_t T::*intMember = nullptr;
    float T::*floatMember = nullptr;
    std::string T::*textMember = nullptr;
};

template <class T> constexpr Property<T> IntProperty(const char* name, int32_t T::*m)
{
    return { name, PropertyKind::Int, m, nullptr, nullptr };
}
template <class T> constexpr Property<T> FloatProperty(const char* name, float T::*m)
{
    return { name, PropertyKind::Float, nullptr, m, nullptr };
}
template <class T> constexpr Property<T> TextProperty(const char* name, std::string T::*m)
{
    return { name, PropertyKind::Text, nullptr, nullptr, m };
}

} // namespace config_detail
