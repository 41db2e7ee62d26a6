/*
 * Owns the single path-keyed map behind GetAsset, built on first use.
 */
#include "assets/GameAsset.h"

std::map<std::string, GameAsset::Entry>& GameAsset::Cache()
{
    static std::map<std::string, Entry> cache;
    return cache;
}
