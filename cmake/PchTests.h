// Precompiled for every test executable.
#pragma once
#include "cmake/Pch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
