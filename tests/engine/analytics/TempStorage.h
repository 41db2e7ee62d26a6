#pragma once
// A fresh private storage folder for one test, removed afterwards. Lives in
// /dev/shm when there is one: event files are flushed to disk one by one,
// which on a real disk would make store tests slow.
#include "engine/core/Paths.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

class TempStorage {
public:
    TempStorage()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& ch : name)
            if (ch == '/')
                ch = '_';
        std::error_code ec;
        std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
            ? std::filesystem::path("/dev/shm")
            : std::filesystem::temp_directory_path();
        dir = (base / ("mf-" + name + "-" + std::to_string(::getpid()) + "-" + std::to_string(++made))).string();
        std::filesystem::remove_all(dir);
        previous = engine::PersistentDataPath();
        engine::SetPersistentDataPath(dir);
    }
    ~TempStorage()
    {
        engine::SetPersistentDataPath(previous);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    const std::string& Dir() const { return dir; }

private:
    std::string dir, previous;
    static inline int made = 0;
};
