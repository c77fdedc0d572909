// The bar that indicators and calculators read: one per trading period, oldest
// first. Same 56-byte layout as the data tree's in-memory bar, so an array of
// either can be handed to the formula code.
#pragma once

#include <cstdint>

struct FormulaBar
{
    int32_t date = 0;       // YYYYMMDD
    float open = 0;         // prices in yuan
    float high = 0;
    float low = 0;
    float close = 0;
    float amount = 0;
    float volume = 0;
    float preClose = 0;
    int32_t extra1 = 0;     // index bars: advancing % 1024, declining / 1024 % 1024
    int32_t extra2 = 0;
    float ddxv = 0;         // big-order figures the DDX and DDY calculators copy
    float ddyv = 0;
    float ddx = 0;
    float ddy = 0;
};

static_assert(sizeof(FormulaBar) == 56, "a bar is 56 bytes");
